#pragma once
// Remotely tuned values by key. A missing key, or one holding another type, reads as the default.
// Updated listeners hear each new set of values.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class IRemoteSettings {
public:
    // Callables cannot be compared, so a listener is removed by the id it was given.
    using ListenerId = int;

    virtual ~IRemoteSettings() = default;
    virtual int GetInt(std::string_view key, int defaultValue) = 0;
    // Whole numbers read as floats too.
    virtual float GetFloat(std::string_view key, float defaultValue) = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
    virtual bool HasKey(std::string_view key) = 0;

    // Listeners run in the order they were added. One may add or remove listeners (itself included)
    // while it runs: a removed listener is not called again, an added one waits for the next update.
    virtual ListenerId AddUpdatedListener(std::function<void()> listener) = 0;
    virtual void RemoveUpdatedListener(ListenerId id) = 0;
};

}  // namespace engine

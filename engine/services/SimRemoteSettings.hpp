#pragma once
// Remote settings, simulated from the RemoteSettings settings file ("values"). Updated fires once
// after start (after "updatedDelay" real seconds) and again whenever the values are reloaded: the
// settings files are checked once a real second, or Reload is called.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/data/Json.hpp"
#include "engine/services/RemoteSettings.hpp"

namespace engine {

using RemoteValue = std::variant<bool, std::int64_t, double, std::string>;

class SimRemoteSettings final : public IRemoteSettings {
public:
    static constexpr const char* SERVICE = "RemoteSettings";
    // Real seconds between two looks at the settings files.
    static constexpr double FILE_CHECK_INTERVAL = 1.0;

    SimRemoteSettings();

    int GetInt(std::string_view key, int defaultValue) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    bool GetBool(std::string_view key, bool defaultValue) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    bool HasKey(std::string_view key) override;
    ListenerId AddUpdatedListener(std::function<void()> listener) override;
    void RemoveUpdatedListener(ListenerId id) override;

    // Test hooks. Set and Remove change the values at once but fire nothing; FireUpdated fires next frame.
    void Set(std::string_view key, int value);
    void Set(std::string_view key, float value);
    void Set(std::string_view key, bool value);
    void Set(std::string_view key, std::string_view value);
    void Set(std::string_view key, const char* value) { Set(key, std::string_view(value)); }
    void Remove(std::string_view key);
    void FireUpdated();
    // Reads the values from the settings files again (dropping what Set and Remove did) and fires
    // Updated next frame.
    void Reload();
    // Delivers every pending update now, ignoring the delays. Returns how many ran.
    int DeliverPending();

    // Called once a frame by the services system: reloads when a settings file changed.
    void Poll();

    const std::map<std::string, RemoteValue, std::less<>>& values() const { return current; }
    // Reads the configuration again and queues the start-up Updated again. Listeners stay registered:
    // they belong to the game.
    void Reset();

private:
    struct FileStamp {
        bool exists;
        std::filesystem::file_time_type time;
        std::uintmax_t size;
        bool operator==(const FileStamp&) const = default;
    };
    using Stamps = std::pair<FileStamp, FileStamp>;

    void LoadValues();
    Stamps CurrentStamps() const;
    void PostUpdated(double delaySeconds);
    void Fire();
    const RemoteValue* Find(std::string_view key, const char* call);
    void Mistyped(std::string_view key, const RemoteValue& value, const char* wanted) const;
    void DoesNotFit(std::string_view key, const std::string& problem) const;

    std::map<std::string, RemoteValue, std::less<>> current;
    std::vector<std::pair<ListenerId, std::function<void()>>> listeners;
    ListenerId nextListenerId = 1;
    float updatedDelay = 0.5f;
    Stamps stamps{};
    double lastCheck = 0.0;
};

}  // namespace engine

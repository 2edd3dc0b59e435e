#pragma once
// The engine's log. Lines read "label: value"; callers pass the whole text.
// Sinks receive every line; tests capture them with LogCapture.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Lines below this level are not printed to stderr (sinks still get them).
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);

    // Logs a content error only the first time this exact text is seen while the engine runs
    // (Engine::Init and Shutdown forget what was seen).
    static void ErrorOnce(std::string_view text);
    static void ResetOnceForTests();
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects every line logged while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear();

private:
    int sinkId = 0;
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

}  // namespace engine

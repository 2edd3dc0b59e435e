/*
 * Fans a log line out to registered sinks and, when its level passes the console filter, to
 * stderr. One mutex-guarded state holds the sinks, the console settings and the set of texts
 * already reported once. The level shortcuts and ErrorOnce end in Write, which copies what it
 * needs under the lock and does its output after releasing it. LogCapture is itself a sink,
 * registered for its lifetime and keeping lines under a mutex of its own.
 */
#include "engine/core/Log.hpp"

#include <cstdio>
#include <map>
#include <set>

#include "engine/core/StaticReset.hpp"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    // Ids start at 1 and count up, so map order is registration order, and the 0 that LogCapture
    // starts with is not an issued id.
    int nextId = 1;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    std::set<std::string, std::less<>> seenOnce;
};

LogState& State() {
    // Built on first use, so code running during static initialization can already log.
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value cast from outside the enum.
    return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    std::vector<Sink> sinks;
    bool print = false;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        sinks.reserve(s.sinks.size());
        // Copied so that sinks run without the mutex; a sink that logs or adds another sink would
        // otherwise deadlock.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
        print = s.consoleEnabled && level >= s.consoleLevel;
    }
    if (print) {
        // A string_view need not end in a null character, hence the explicit length.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    for (auto& sink : sinks) sink(level, text);
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetConsoleLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleLevel = level;
}

void Log::SetConsoleEnabled(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleEnabled = enabled;
}

void Log::ErrorOnce(std::string_view text) {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        // A failed insert means this text was seen before. The lock must end before Error, because
        // Write takes the same non-recursive mutex.
        if (!s.seenOnce.emplace(text).second) return;
    }
    Error(text);
}

// Which content errors were already reported. Sinks and console settings are the program's
// (and a test's capture is made before the engine starts), so they are left alone.
ENGINE_STATIC_RESET("engine.log", &Log::ResetOnceForTests);

void Log::ResetOnceForTests() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.seenOnce.clear();
}

LogCapture::LogCapture() {
    sinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex);
        lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(sinkId); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

// Takes no lock here, since Count locks the same mutex.
bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex);
    for (auto& l : lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(mutex);
    int n = 0;
    for (auto& l : lines)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
}

}  // namespace engine

/*
 * Adds a log sink that drops each message, and removes it on destruction.
 */
#include "game/services/GAManager.hpp"

ENGINE_REGISTER(GAManager);

void GAManager::Start() {
    logSink = engine::Log::AddSink([](engine::LogLevel, std::string_view) {});
}

void GAManager::OnDestroy() {
    if (logSink != 0) engine::Log::RemoveSink(logSink);
    logSink = 0;
}

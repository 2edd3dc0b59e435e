/*
 * Keeps program-wide settings in static fields and handles requests to quit. Quit and the signal
 * handler set separate flags, and either one ends the frame loop; Configure and the reset clear
 * only the first.
 */
#include "engine/core/Application.hpp"

#include <signal.h>

#include "engine/core/StaticReset.hpp"

namespace engine {

void Application::Quit() { quitRequested = true; }

void Application::QuitOnTerminationSignals() {
    struct sigaction action {};
    // Storing to a volatile sig_atomic_t is among the few things a signal handler may do.
    action.sa_handler = [](int signal) { quitSignalNumber = signal; };
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the next one gets the default action, in case the graceful end hangs.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    // SA_RESTART lets interrupted system calls resume where they can, instead of failing with
    // EINTR.
    for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

void Application::Configure(RuntimePlatform platform, bool isDeveloperBuild, bool isHeadlessRun,
                            std::string dataDir, std::string contentDir) {
    currentPlatform = platform;
    developerMode = isDeveloperBuild;
    headless = isHeadlessRun;
    dataDirectory = std::move(dataDir);
    contentDirectory = std::move(contentDir);
    // Drops a Quit made before this call.
    quitRequested = false;
}

ENGINE_STATIC_RESET("engine.application", &Application::ResetForTests);

void Application::ResetForTests() {
    currentPlatform = RuntimePlatform::DESKTOP;
    developerMode = false;
    headless = false;
    quitRequested = false;
    background = true;
    frameRate = -1;
    dataDirectory.clear();
    contentDirectory.clear();
}

}  // namespace engine

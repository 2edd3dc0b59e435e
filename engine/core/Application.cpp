#include "engine/core/Application.hpp"

namespace engine {

void Application::Quit() { quitRequested = true; }

void Application::Configure(RuntimePlatform platform, bool isDeveloperBuild, bool isHeadlessRun,
                            std::string dataDir, std::string contentDir) {
    currentPlatform = platform;
    developerMode = isDeveloperBuild;
    headless = isHeadlessRun;
    dataDirectory = std::move(dataDir);
    contentDirectory = std::move(contentDir);
    quitRequested = false;
}

void Application::ResetForTests() {
    currentPlatform = RuntimePlatform::DESKTOP;
    developerMode = false;
    headless = false;
    quitRequested = false;
    background = true;
    frameRate = -1;
}

}  // namespace engine

#pragma once
// Facts about the running program and the platform it pretends to be.

#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { DESKTOP, ANDROID, IOS };

class Application {
public:
    static RuntimePlatform platform() { return currentPlatform; }
    static bool isMobilePlatform() { return currentPlatform != RuntimePlatform::DESKTOP; }
    // The developer build: stands in for "inside the editor" and gates developer keys.
    static bool isEditor() { return developerMode; }
    static bool isHeadless() { return headless; }
    static const std::string& version() { return versionText; }
    static const std::string& dataPath() { return dataDirectory; }
    static const std::string& contentPath() { return contentDirectory; }

    static int targetFrameRate() { return frameRate; }
    static void SetTargetFrameRate(int fps) { frameRate = fps; }
    static bool runInBackground() { return background; }
    static void SetRunInBackground(bool value) { background = value; }

    // Asks the frame loop to end after the current frame.
    static void Quit();
    static bool isQuitting() { return quitRequested; }

    // Opens a web page or a store page. Only https, and market links on the mobile platform;
    // anything else is refused and logged. Returns whether the URL was accepted.
    static bool OpenURL(std::string_view url);

    // Set up by the program at start (and by tests).
    static void Configure(RuntimePlatform platform, bool isDeveloperBuild, bool isHeadlessRun,
                          std::string dataDir, std::string contentDir);
    static void ResetForTests();

private:
    static inline RuntimePlatform currentPlatform = RuntimePlatform::DESKTOP;
    static inline bool developerMode = false;
    static inline bool headless = false;
    static inline bool quitRequested = false;
    static inline bool background = true;
    static inline int frameRate = -1;
    static inline std::string versionText = "0.1.0";
    static inline std::string dataDirectory;
    static inline std::string contentDirectory;
};

}  // namespace engine

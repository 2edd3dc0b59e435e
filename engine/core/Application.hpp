#pragma once
// Facts about the running program and the platform it pretends to be.

#include <csignal>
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
    static bool isQuitting() { return quitRequested || quitSignalNumber != 0; }

    // From now on SIGINT and SIGTERM ask the frame loop to end as Quit does, so that the program
    // saves and exits normally; a second one ends the program at once. The handler only sets a
    // flag. Installed before the engine starts, so that SDL keeps its hands off these signals.
    static void QuitOnTerminationSignals();
    // The signal that asked the program to end, or 0. It stays set for the life of the process:
    // a signal that arrives while the engine starts must still end the run.
    static int quitSignal() { return quitSignalNumber; }

    // Opens a web page or a store page. Only https to a valid host name or address, and market links
    // on the mobile platform; anything else is refused and logged. Returns whether the URL was
    // accepted.
    static bool OpenURL(std::string_view url);

    // Set up by the program at start (and by tests).
    static void Configure(RuntimePlatform platform, bool isDeveloperBuild, bool isHeadlessRun,
                          std::string dataDir, std::string contentDir);
    // Back to the program's start (Engine::Init and Shutdown do this through the static reset list).
    static void ResetForTests();

private:
    static inline RuntimePlatform currentPlatform = RuntimePlatform::DESKTOP;
    static inline bool developerMode = false;
    static inline bool headless = false;
    static inline bool quitRequested = false;
    static inline volatile std::sig_atomic_t quitSignalNumber = 0;
    static inline bool background = true;
    static inline int frameRate = -1;
    static inline std::string versionText = "0.1.0";
    static inline std::string dataDirectory;
    static inline std::string contentDirectory;
};

}  // namespace engine

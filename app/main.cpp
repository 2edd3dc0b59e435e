// The vornhal program: parses the command line, starts the engine and runs the frame loop.

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include "CommandLine.hpp"
#include "engine/content/ContentFile.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/data/DataDirectory.hpp"
#include "engine/data/Json.hpp"
#include "engine/render/RenderSystem.hpp"

namespace {

// Headless runs use this step whatever the wall clock says, so the same number of frames covers
// the same game time on a fast or a slow machine.
constexpr float HEADLESS_DT = 1.0f / 60.0f;
constexpr float MAX_WINDOWED_DT = 1.0f / 3.0f;  // a stall (dragged window, debugger) is not game time

std::string DefaultContentDir() {
    // A variable that is set but empty counts as unset. The fallback joins two string literals at
    // compile time, so VORNHAL_SOURCE_DIR has to be a literal.
    if (const char* env = std::getenv("VORNHAL_CONTENT_DIR"); env && *env) return env;
    return VORNHAL_SOURCE_DIR "/content";
}

// The scene a run starts in when none is named: content/Settings/Startup.json.
std::string FirstScene(const std::string& contentDir) {
    std::string error;
    auto text = engine::ContentFile::ReadText(contentDir, "Settings/Startup.json", &error);
    if (!text) {
        std::fprintf(stderr, "vornhal: %s\n", error.c_str());
        return {};
    }
    auto doc = engine::json::Parse(*text);
    // Unparsable text, or a missing or non-string firstScene, gives an empty name, which main
    // turns into its own error. An unreadable file has had its reason printed above as well.
    if (!doc || !doc->is_object()) return {};
    auto it = doc->find("firstScene");
    return it != doc->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Status 2 marks a refused option or scene; main uses 1 for a data directory that can't be
// resolved or a screenshot that can't be saved.
int Fail(const std::string& message) {
    std::fprintf(stderr, "vornhal: %s\nTry 'vornhal --help'.\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = ParseCommandLine(args, error);
    if (!parsed) return Fail(error);
    CommandLine cl = std::move(*parsed);
    // Answered before any directory or scene is looked up, so help doesn't depend on the content
    // being there.
    if (cl.help) {
        std::fputs(USAGE, stdout);
        std::fputs(engine::ProgramHooks::Usage().c_str(), stdout);
        return 0;
    }

    if (cl.options.contentDir.empty()) cl.options.contentDir = DefaultContentDir();
    try {
        cl.options.dataDir = engine::ResolveDataDirectory(cl.dataDirFlag).string();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vornhal: %s\n", e.what());
        return 1;
    }

    // Order of choice: --scene, then the first extra option on the command line that implies a
    // scene, then Startup.json.
    std::string scene = cl.scene;
    for (const auto& [option, value] : cl.extraOptions)
        if (scene.empty() && !option->impliesScene.empty()) scene = option->impliesScene;
    if (scene.empty()) scene = FirstScene(cl.options.contentDir);
    if (scene.empty())
        return Fail("no --scene given and no first scene in " + cl.options.contentDir +
                    "/Settings/Startup.json");

    // Before the engine starts: SDL leaves signals alone that already have a handler.
    engine::Application::QuitOnTerminationSignals();
    engine::Engine::Init(cl.options);
    // Applied to a running engine but before the scene loads. A non-empty result is a refusal
    // message, and an option without an apply function is accepted. From here on each early return
    // has to shut the engine down first.
    for (const auto& [option, value] : cl.extraOptions) {
        if (std::string refusal = option->apply ? option->apply(value) : std::string(); !refusal.empty()) {
            engine::Engine::Shutdown();
            return Fail(refusal);
        }
    }
    if (!engine::SceneManager::SceneExists(scene)) {
        engine::Engine::Shutdown();
        return Fail("there is no scene named '" + scene + "' in " + cl.options.contentDir + "/scenes");
    }
    if (!engine::SceneManager::LoadSceneNow(scene)) {
        engine::Engine::Shutdown();
        return Fail("the scene '" + scene + "' could not be loaded");
    }

    const bool headless = cl.options.headless;
    // Tests whether a limit was given, not its value: --frames 0 counts, and ends the loop before
    // its first Tick.
    const bool counting = cl.frames || cl.seconds;
    int frame = 0;
    double elapsed = 0.0;
    double nextProgress = 1.0;  // counted runs say how far they are once a second of game time
    // Taken after the scene has loaded, so the loading time isn't part of the first windowed
    // frame.
    auto last = std::chrono::steady_clock::now();
    while (!engine::Application::isQuitting()) {
        if (cl.frames && frame >= *cl.frames) break;
        // The small margin absorbs rounding in the summed frame times. Headless with --seconds 1,
        // elapsed is about 0.983 after 59 frames and just over 1 after 60, so 60 frames run.
        if (cl.seconds && elapsed + 1e-9 >= *cl.seconds) break;
        float dt = HEADLESS_DT;
        if (!headless) {
            auto now = std::chrono::steady_clock::now();
            // The difference spans the whole previous frame, its pacing sleep included. After a 2
            // s stall the game moves on by 1/3 s and the rest is dropped.
            dt = std::min(MAX_WINDOWED_DT, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        engine::Engine::Tick(dt);
        ++frame;
        elapsed += dt;
        if (headless && counting && elapsed + 1e-9 >= nextProgress) {
            engine::Log::Info("Frame: " + std::to_string(frame));
            // The next whole second after elapsed: at frame 60 this gives 2, so the following line
            // comes at frame 120.
            nextProgress = std::floor(elapsed + 1e-9) + 1.0;
        }
        if (!headless && engine::Application::targetFrameRate() > 0) {
            // Pace the loop when vsync does not: sleep off what is left of this frame's budget.
            auto budget = std::chrono::duration<double>(1.0 / engine::Application::targetFrameRate());
            // Measured from the start of this frame, so the Tick counts: at a target of 50 the
            // budget is 20 ms, and a 5 ms Tick leaves 15 ms to sleep.
            auto spent = std::chrono::steady_clock::now() - last;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
    if (const int signal = engine::Application::quitSignal(); signal != 0)
        engine::Log::Info(std::string("Stopping: ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                          " received");
    engine::Log::Info("Frames run: " + std::to_string(frame));
    // The hooks and the screenshot come before Shutdown, while the engine is still up.
    engine::ProgramHooks::RunEndHooks();
    int status = 0;
    if (!cl.screenshot.empty()) {
        auto* render = engine::RenderSystem::instance();
        // A failed save changes only the exit status; the engine is still shut down below.
        if (!render || !render->SaveScreenshot(cl.screenshot)) status = 1;
    }
    engine::Engine::Shutdown();
    return status;
}

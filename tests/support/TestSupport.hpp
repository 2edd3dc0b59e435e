#pragma once
// The headless test fixture: an engine with the null backends, a fresh temporary data
// directory, a seeded random source, a fixed clock and the captured log. Process-wide statics
// start fresh because Engine::Init and Shutdown walk the static reset list (StaticReset.hpp);
// a static store joins that list instead of being reset by hand here.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Core.hpp"

namespace testsupport {

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return dir; }

private:
    std::filesystem::path dir;
};

// The project's content folder.
std::string ContentDir();

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `frames` frames of `dt` seconds (1/60 by default).
    void Step(int frames = 1, float dt = 1.0f / 60.0f);
    // Runs frames until `seconds` of real time have passed.
    void StepSeconds(float seconds, float dt = 1.0f / 60.0f);

    // Override before SetUp runs (in the constructor) to change the engine's options.
    engine::EngineOptions options;
    std::unique_ptr<TempDir> dataDir;
    std::unique_ptr<engine::LogCapture> log;
    std::shared_ptr<engine::FixedClock> clock;
};

}  // namespace testsupport

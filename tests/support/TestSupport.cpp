/*
 * Gives each engine test its own data directory, captured log, fixed clock and seeded, headless
 * engine, and takes them down again afterwards. Tests advance time only by ticking frames of a
 * given length.
 */
#include "tests/support/TestSupport.hpp"

#include <unistd.h>
#include <atomic>
#include <random>

namespace testsupport {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("vornhal-test-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
        std::error_code ec;
        // An existing directory gives false here, and the next attempt draws a new name.
        if (std::filesystem::create_directory(candidate, ec)) {
            dir = candidate;
            return;
        }
    }
    throw std::runtime_error("could not make a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string ContentDir() { return VORNHAL_CONTENT_DIR; }

void EngineTest::SetUp() {
    dataDir = std::make_unique<TempDir>();
    log = std::make_unique<engine::LogCapture>();
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    clock = std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2026, 3, 14, 12, 0, 0), 3600);
    engine::Clock::Set(clock);
    options.headless = true;
    options.seeded = true;
    // Options a test filled in before SetUp are kept; a seed of 0 counts as not set.
    if (options.seed == 0) options.seed = 12345;
    if (options.contentDir.empty()) options.contentDir = ContentDir();
    options.dataDir = dataDir->path().string();
    // Init puts every registered static (time, random, log-once, application, ...) back first.
    engine::Engine::Init(options);
}

void EngineTest::TearDown() {
    // The engine goes first, while its clock, log and data directory still exist.
    engine::Engine::Shutdown();
    engine::Clock::Set(nullptr);
    log.reset();
    dataDir.reset();
}

void EngineTest::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine::Engine::Tick(dt);
}

void EngineTest::StepSeconds(float seconds, float dt) {
    // Rounds to the nearest frame count, so a quotient just under 45 for 0.9 / 0.02 still gives 45
    // frames.
    int frames = static_cast<int>(seconds / dt + 0.5f);
    Step(frames, dt);
}

}  // namespace testsupport

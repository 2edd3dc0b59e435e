/*
 * Serves every draw from one shared generator, unless scripted values are waiting, in which case
 * the oldest is used up first and the generator does not advance. Each public draw therefore takes
 * the script path or the generated path on its own, and a script that runs out midway hands over
 * to the generator. The same seed gives the same sequence only if the draws are made in the same
 * order.
 */
#include "engine/core/Random.hpp"

#include <deque>

#include "engine/core/StaticReset.hpp"

namespace engine {
namespace {

// xoshiro128** seeded through splitmix32: small, fast and good enough for game draws.
struct Generator {
    std::uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x8AED2A6Bu};

    // k must lie in 1 to 31: at 0 the right shift would be by 32, which is undefined.
    static std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

    void Seed(std::uint32_t seed) {
        std::uint32_t z = seed;
        for (auto& word : s) {
            // Stepping z for each word gives the four words different inputs to the mixing below.
            z += 0x9E3779B9u;
            std::uint32_t x = z;
            x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
            x = (x ^ (x >> 13)) * 0xC2B2AE35u;
            word = x ^ (x >> 16);
        }
        // The state must not be all zero, since the shifts and xors in Next would keep it zero
        // forever.
        if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
    }

    std::uint32_t Next() {
        // Taken from s[1] before the state update overwrites it.
        const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }
};

Generator generator;
std::deque<float> script;

constexpr float MAX24 = 16777215.0f;  // 2^24 - 1

bool TakeScripted(float& out) {
    if (script.empty()) return false;
    out = Mathf::Clamp01(script.front());
    script.pop_front();
    return true;
}

// Unseeded and unscripted, as at process start; Engine::Init seeds it afterwards.
ENGINE_STATIC_RESET("engine.random", [] {
    generator = Generator{};
    script.clear();
});

}  // namespace

void Random::InitState(std::uint32_t seed) { generator.Seed(seed); }

float Random::Draw01Inclusive() {
    float v;
    if (TakeScripted(v)) return v;
    // The top 24 bits fit a float exactly, and dividing by the largest such value lets the result
    // reach 1.
    return static_cast<float>(generator.Next() >> 8) / MAX24;
}

float Random::value() { return Draw01Inclusive(); }

float Random::NextFloat() {
    float v;
    // The replacement is the largest float below 1.
    if (TakeScripted(v)) return v < 1.0f ? v : 0.99999994f;
    // Dividing by 2^24 instead keeps the largest draw, 16777215, below 1.
    return static_cast<float>(generator.Next() >> 8) / 16777216.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Draw01Inclusive(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first because the difference can overflow an int: the full int range spans
    // 4294967295.
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    float v;
    if (TakeScripted(v)) {
        // For Range(0, 5), a scripted 0.5 gives 2.5, cut to 2; a scripted 1 gives 5, which the
        // next line pulls back to 4.
        auto k = static_cast<std::int64_t>(static_cast<double>(v) * span);
        if (k >= span) k = span - 1;
        return static_cast<int>(min + k);
    }
    // Lemire's multiply-shift with rejection: unbiased for any span.
    std::uint64_t m = static_cast<std::uint64_t>(generator.Next()) * span;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 modulo span, 6 for a span of 10, so low parts 0 to 5 are drawn again. It is
        // always below span, so the outer test can skip the costly division in the common case.
        const std::uint32_t threshold = static_cast<std::uint32_t>(-span) % span;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(generator.Next()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(min + static_cast<std::int64_t>(m >> 32));
}

Vector2 Random::insideUnitCircle() {
    float angle = Draw01Inclusive() * 2.0f * PI;
    // The square root spreads points evenly over the area; a plain draw would crowd them at the
    // centre. The angle is drawn first, so scripted values 0 and 0.25 give the point (0.5, 0).
    float radius = Mathf::Sqrt(Draw01Inclusive());
    return {radius * Mathf::Cos(angle), radius * Mathf::Sin(angle)};
}

void Random::Script(std::vector<float> values) {
    // Appends, so values left from an earlier script are drawn first.
    for (float v : values) script.push_back(v);
}

void Random::ClearScript() { script.clear(); }

std::size_t Random::scriptedRemaining() { return script.size(); }

}  // namespace engine

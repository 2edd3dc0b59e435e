/*
 * Turns the argument list into a CommandLine in one left-to-right pass, or into an error message
 * for the caller to print. An option either sets a flag or takes the next argument through a
 * shared lambda, which also moves the loop index past it. Numbers go through ParseNumber and then,
 * where the option has limits of its own, a range test. Names that the built-in branches don't
 * know are looked up among the ProgramHooks options and only recorded here, for the caller to
 * apply. The rule that spans two options waits until the whole list has been read.
 */
#include "CommandLine.hpp"

#include <charconv>
#include <cmath>
#include <string>

// The limits for --frames and --seconds are written out in this text, so they must change together
// with MAX_RUN_FRAMES and MAX_RUN_SECONDS.
const char* const USAGE = R"(Usage: vornhal [options]

  --headless            run without a window or audio device, with a fixed frame time of 1/60 s
  --scene NAME          start in the scene content/scenes/NAME.json
  --frames N            quit after N frames (0 to 60000000)
  --seconds S           quit after S seconds of game time (frames of 1/60 s when headless;
                        0 to 1000000)
  --screenshot FILE     with --headless: render offscreen and write the last frame to FILE (PNG)
  --data-dir DIR        keep saves in DIR (default: $VORNHAL_DATA_DIR, $XDG_DATA_HOME/vornhal
                        or ~/.local/share/vornhal)
  --content-dir DIR     read content from DIR (default: the game's content folder)
  --seed N              seed the random source for a repeatable run
  --input FILE          play the scripted input in FILE
  --touch               behave as the mobile platform (the mouse acts as a finger)
  --developer           enable developer keys and tools
  --width W, --height H window size in pixels (default 1280 x 720)
  --help                show this text
)";

namespace {

// The whole text as one number in plain notation: no spaces, no sign other than a leading '-',
// nothing left over. Out of range for T is a failure, not a wrap.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    // from_chars stops at the first character it can't use and still reports success: for "12x" it
    // yields 12 with p at the 'x', so the end check below is what refuses it.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current option. On success i has moved on to the value, so
        // the loop's own ++i reaches the next option; call it at most once per option. On failure
        // `error` is set, i stays put and the result is null.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            const std::string& next = args[i + 1];
            if (next.empty()) {
                error = a + " needs " + what + ", not an empty value";
                return nullptr;
            }
            // Only a double dash counts as an option here, so "--frames -5" gets past this test
            // and is refused by the range check instead.
            if (next.rfind("--", 0) == 0) {
                error = a + " needs " + what + ", not the option '" + next + "'";
                return nullptr;
            }
            return &args[++i];
        };
        // Help doesn't end the pass: a bad option after it still makes the whole parse fail.
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--headless") {
            cl.options.headless = true;
        } else if (a == "--touch") {
            cl.options.touch = true;
        } else if (a == "--developer") {
            cl.options.developer = true;
        } else if (a == "--scene") {
            auto v = value("a scene name");
            if (!v) return std::nullopt;
            cl.scene = *v;
        } else if (a == "--frames") {
            auto v = value("a number of frames");
            int n = 0;
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n) || n < 0 || n > MAX_RUN_FRAMES) {
                error = "--frames needs a whole number from 0 to " + std::to_string(MAX_RUN_FRAMES) +
                        ", not '" + *v + "'";
                return std::nullopt;
            }
            cl.frames = n;
        } else if (a == "--seconds") {
            auto v = value("a number of seconds");
            if (!v) return std::nullopt;
            double s = 0.0;
            // from_chars accepts "nan" and "inf" for a double. NaN compares false with both
            // limits, so without isfinite it would pass as a valid length.
            if (!ParseNumber(*v, s) || !std::isfinite(s) || s < 0.0 || s > MAX_RUN_SECONDS) {
                error = "--seconds needs a number from 0 to 1000000, not '" + *v + "'";
                return std::nullopt;
            }
            cl.seconds = s;
        } else if (a == "--screenshot") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            cl.screenshot = *v;
        } else if (a == "--data-dir") {
            auto v = value("a directory");
            if (!v) return std::nullopt;
            cl.dataDirFlag = *v;
        } else if (a == "--content-dir") {
            auto v = value("a directory");
            if (!v) return std::nullopt;
            cl.options.contentDir = *v;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            std::uint32_t seed = 0;
            // For an unsigned type from_chars takes no minus sign, so "-1" fails here instead of
            // wrapping to 4294967295.
            if (!ParseNumber(*v, seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + *v + "'";
                return std::nullopt;
            }
            cl.options.seed = seed;
            // Kept apart from the value so that an explicit --seed 0 still counts as seeded.
            cl.options.seeded = true;
        } else if (a == "--input") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            cl.options.inputScript = *v;
        } else if (a == "--width" || a == "--height") {
            auto v = value("a size in pixels");
            int n = 0;
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n) || n < 64 || n > 8192) {
                error = a + " needs a size from 64 to 8192 pixels, not '" + *v + "'";
                return std::nullopt;
            }
            (a == "--width" ? cl.options.width : cl.options.height) = n;
        } else if (const engine::ProgramOption* extra = engine::ProgramHooks::FindOption(a)) {
            // Stays empty for an option that declares no value name; such an option leaves the
            // next argument alone.
            std::string given;
            if (!extra->valueName.empty()) {
                auto v = value(("a " + extra->valueName).c_str());
                if (!v) return std::nullopt;
                given = *v;
            }
            // Repeats are all kept, whereas a repeated built-in option overwrites its earlier
            // value. The pointer is stored as FindOption gave it, so the option must outlive the
            // CommandLine.
            cl.extraOptions.emplace_back(extra, given);
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Checked after the loop so that --screenshot may come before --headless.
    if (!cl.screenshot.empty()) {
        if (!cl.options.headless) {
            error = "--screenshot needs --headless";
            return std::nullopt;
        }
        cl.options.offscreenRenderer = true;
    }
    return cl;
}

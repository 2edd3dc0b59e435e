// The battle in a real window, on an X server of its own, with the touch path and without: the
// program starts, its first frames reach the window (read back from the X server, as any screen
// grabber would), and a signal ends it cleanly.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/e2e/ChildProcess.hpp"
#include "tests/e2e/VirtualDisplay.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

// Last: Xlib's macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace std::chrono_literals;
using e2e::ChildProcess;
using e2e::VirtualDisplay;

namespace {

// Safety nets against a run that never starts or ends; not speed goals.
constexpr auto START_DEADLINE = 90s;
constexpr auto FRAME_DEADLINE = 60s;
constexpr auto END_DEADLINE = 30s;

// As in the other windowed runs: the system's graphics drivers' allocations at exit are not ours.
const std::string WINDOWED_ASAN = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0";

// The Xlib calls a window grab needs, from the library SDL already brings (the tests do not link it).
struct Grabber {
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XQueryTree) queryTree = nullptr;
    decltype(&XFetchName) fetchName = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XGetWindowAttributes) attributes = nullptr;
    decltype(&XGetImage) getImage = nullptr;

    static const Grabber* Get() {
        static const Grabber grabber = [] {
            Grabber g;
            void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
            if (library == nullptr) return g;
            g.openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(library, "XOpenDisplay"));
            g.closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(library, "XCloseDisplay"));
            g.queryTree = reinterpret_cast<decltype(&XQueryTree)>(dlsym(library, "XQueryTree"));
            g.fetchName = reinterpret_cast<decltype(&XFetchName)>(dlsym(library, "XFetchName"));
            g.free = reinterpret_cast<decltype(&XFree)>(dlsym(library, "XFree"));
            g.attributes =
                reinterpret_cast<decltype(&XGetWindowAttributes)>(dlsym(library, "XGetWindowAttributes"));
            g.getImage = reinterpret_cast<decltype(&XGetImage)>(dlsym(library, "XGetImage"));
            return g;
        }();
        const bool complete = grabber.openDisplay && grabber.closeDisplay && grabber.queryTree &&
                              grabber.fetchName && grabber.free && grabber.attributes && grabber.getImage;
        return complete ? &grabber : nullptr;
    }

    Window FindTitled(Display* display, Window window, const std::string& title) const {
        char* name = nullptr;
        if (fetchName(display, window, &name) != 0 && name != nullptr) {
            const bool same = title == name;
            free(name);
            if (same) return window;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (queryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = FindTitled(display, children[i], title);
        if (children != nullptr) free(children);
        return found;
    }
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB

    // Whether something was drawn: many colours, and no single one covering nearly everything.
    bool LooksDrawn() const {
        if (pixels.empty()) return false;
        std::unordered_map<std::uint32_t, std::size_t> counts;
        for (std::uint32_t p : pixels) ++counts[p];
        std::size_t most = 0;
        for (const auto& [colour, n] : counts) most = std::max(most, n);
        return counts.size() >= 32 && most * 10 < pixels.size() * 9;
    }
};

// The contents of the window titled `title`, or nothing when there is none (yet).
Picture GrabWindow(const VirtualDisplay& display, const std::string& title) {
    Picture picture;
    const Grabber* g = Grabber::Get();
    if (g == nullptr) return picture;
    Display* x = g->openDisplay(display.name().c_str());
    if (x == nullptr) return picture;
    const Window window = g->FindTitled(x, DefaultRootWindow(x), title);
    XWindowAttributes attributes{};
    if (window != 0 && g->attributes(x, window, &attributes) != 0 && attributes.map_state == IsViewable) {
        XImage* image = g->getImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            picture.width = attributes.width;
            picture.height = attributes.height;
            picture.pixels.reserve(static_cast<std::size_t>(picture.width) *
                                   static_cast<std::size_t>(picture.height));
            for (int y = 0; y < picture.height; ++y)
                for (int px = 0; px < picture.width; ++px)
                    picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, px, y) & 0xffffff));
            XDestroyImage(image);
        }
    }
    g->closeDisplay(x);
    return picture;
}

class WindowedBattleTest : public ::testing::TestWithParam<bool> {};

TEST_P(WindowedBattleTest, StartsAndItsFirstFramesReachTheWindow) {
    const bool touch = GetParam();
    VirtualDisplay display;
    if (!VirtualDisplay::Installed()) GTEST_SKIP() << display.problem();
    ASSERT_TRUE(display.available()) << display.problem();
    ASSERT_NE(Grabber::Get(), nullptr) << "libX11.so.6 cannot be loaded";

    testsupport::TempDir data;
    std::vector<std::string> args{"--scene", "Game", "--level",    "Skirmish",
                                  "--seed",  "1",    "--data-dir", data.path().string()};
    if (touch) args.push_back("--touch");
    ChildProcess game(testsupport::VornhalBinary(), args, {"DISPLAY=" + display.name(), WINDOWED_ASAN});
    ASSERT_TRUE(game.started()) << game.output();
    ASSERT_TRUE(game.WaitForOutput("Load level: Skirmish", START_DEADLINE)) << game.output();

    // The window may show its first frames a little after the level has loaded.
    Picture picture;
    const auto deadline = std::chrono::steady_clock::now() + FRAME_DEADLINE;
    while (!picture.LooksDrawn() && std::chrono::steady_clock::now() < deadline && !game.outputEnded()) {
        game.WaitForOutput("\n[never printed]", 250ms);
        picture = GrabWindow(display, "Vornhal");
    }
    EXPECT_GT(picture.width, 0) << "no window titled Vornhal\n" << game.output();
    EXPECT_TRUE(picture.LooksDrawn()) << "the window stayed blank\n" << game.output();

    game.Signal(SIGTERM);
    const int status = game.Wait(END_DEADLINE);
    EXPECT_EQ(status, 0) << game.output();
    EXPECT_NE(game.output().find("Frames run: "), std::string::npos) << game.output();
    for (const char* bad : {"X Error", "AddressSanitizer", "runtime error", "[error]"})
        EXPECT_EQ(game.output().find(bad), std::string::npos) << bad << "\n" << game.output();
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowedBattleTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Touch" : "KeyboardAndMouse");
                         });

}  // namespace

/*
 * Runs a private Xvfb server for a windowed test and acts on its windows as a separate X client.
 * The constructor checks for the program and for libX11, then tries display numbers until a server
 * reports itself ready; only then is displayName set, which available() tests. DestroyWindowTitled
 * opens a connection of its own for each call and searches the window tree. The destructor stops
 * the server, so the object has to outlive the program drawing on it.
 */
#include "tests/e2e/VirtualDisplay.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>

namespace e2e {
namespace {

constexpr const char* XVFB = "/usr/bin/Xvfb";

// The few Xlib calls the tests make, from the library SDL already brings (the tests do not link
// it).
struct Xlib {
    // decltype does not evaluate its operand, so the pointers take their exact types from the
    // header without the linker needing libX11.
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XQueryTree) queryTree = nullptr;
    decltype(&XFetchName) fetchName = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XDestroyWindow) destroyWindow = nullptr;
    decltype(&XSync) sync = nullptr;

    static const Xlib* Get() {
        // Runs once per process, and a failed load is remembered too. The library stays open
        // because the pointers lead into it.
        static const Xlib xlib = [] {
            Xlib x;
            void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
            if (library == nullptr) return x;
            x.openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(library, "XOpenDisplay"));
            x.closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(library, "XCloseDisplay"));
            x.queryTree = reinterpret_cast<decltype(&XQueryTree)>(dlsym(library, "XQueryTree"));
            x.fetchName = reinterpret_cast<decltype(&XFetchName)>(dlsym(library, "XFetchName"));
            x.free = reinterpret_cast<decltype(&XFree)>(dlsym(library, "XFree"));
            x.destroyWindow = reinterpret_cast<decltype(&XDestroyWindow)>(dlsym(library, "XDestroyWindow"));
            x.sync = reinterpret_cast<decltype(&XSync)>(dlsym(library, "XSync"));
            return x;
        }();
        // One missing symbol counts as no library at all, so callers may use every pointer
        // unchecked.
        const bool complete = xlib.openDisplay && xlib.closeDisplay && xlib.queryTree && xlib.fetchName &&
                              xlib.free && xlib.destroyWindow && xlib.sync;
        return complete ? &xlib : nullptr;
    }
};

// Depth-first: a window is tested before its children, and the first match ends the search.
// Returns 0 when nothing matches.
Window FindTitled(const Xlib& x, Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (x.fetchName(display, window, &name) != 0 && name != nullptr) {
        const bool same = title == name;
        x.free(name);
        if (same) return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (x.queryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = FindTitled(x, display, children[i], title);
    if (children != nullptr) x.free(children);
    return found;
}

}  // namespace

bool VirtualDisplay::Installed() { return access(XVFB, X_OK) == 0; }

VirtualDisplay::VirtualDisplay() {
    if (!Installed()) {
        why = std::string(XVFB) + " is not installed (scripts/setup-deps.sh installs it)";
        return;
    }
    if (Xlib::Get() == nullptr) {
        why = "libX11.so.6 cannot be loaded";
        return;
    }
    // Tests run in parallel, each with a server of its own: pick a number from the process id and
    // move on when it is taken. -displayfd prints the number once the server accepts clients.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Gives 100 to 899: process 1234 starts at 100 + 8638 % 800 = 738 and tries 775 next.
        const int number = 100 + (static_cast<int>(getpid()) * 7 + attempt * 37) % 800;
        const std::string name = ":" + std::to_string(number);
        server = std::make_unique<ChildProcess>(
            XVFB, std::vector<std::string>{name, "-displayfd", "1", "-screen", "0", "1280x800x24",
                                           "-nolisten", "tcp"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A server that exits because its number is taken ends its output, so the next number is
        // tried without waiting out the 20 seconds.
        while (std::chrono::steady_clock::now() < deadline && !server->outputEnded()) {
            server->WaitForOutput(std::to_string(number) + "\n", std::chrono::milliseconds(200));
            std::istringstream lines(server->output());
            for (std::string line; std::getline(lines, line);) {
                // good() is false when the text ran out before a newline, so a half-received line
                // is not accepted.
                if (line == std::to_string(number) && lines.good()) {
                    displayName = name;
                    return;
                }
            }
        }
        why = "Xvfb did not start: " + server->output();
        server.reset();
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (server) {
        // SIGTERM lets Xvfb remove its lock file and socket, which frees the number for later
        // runs.
        server->Signal(SIGTERM);
        server->Wait(std::chrono::seconds(10));
    }
}

bool VirtualDisplay::DestroyWindowTitled(const std::string& title) const {
    const Xlib* x = Xlib::Get();
    if (x == nullptr || !available()) return false;
    Display* display = x->openDisplay(displayName.c_str());
    if (display == nullptr) return false;
    const Window window = FindTitled(*x, display, DefaultRootWindow(display), title);
    if (window != 0) x->destroyWindow(display, window);
    // Waits until the server has handled the request, so the caller hears of it only afterwards.
    x->sync(display, False);
    x->closeDisplay(display);
    return window != 0;
}

}  // namespace e2e

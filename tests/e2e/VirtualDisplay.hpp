#pragma once
// An X server of its own for a windowed run (Xvfb, from scripts/setup-deps.sh), and an X client that
// does to the game's window what another program might.

#include <memory>
#include <string>

#include "tests/e2e/ChildProcess.hpp"

namespace e2e {

class VirtualDisplay {
public:
    // Starts Xvfb on a free display; see available() and problem().
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    static bool Installed();
    bool available() const { return !displayName.empty(); }
    // Why there is no display.
    const std::string& problem() const { return why; }
    // ":N", for DISPLAY.
    const std::string& name() const { return displayName; }

    // Destroys the first top-level window titled `title`, as any X client may. False when there is
    // no such window (yet).
    bool DestroyWindowTitled(const std::string& title) const;

private:
    std::unique_ptr<ChildProcess> server;
    std::string displayName;
    std::string why;
};

}  // namespace e2e

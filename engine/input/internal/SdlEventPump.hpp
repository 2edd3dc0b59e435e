#pragma once
// Turns SDL's events into InputQueue posts. Runs only while SDL's video subsystem is up (the render
// layer owns it); headless runs without video never touch SDL's queue.

#include <cstdint>
#include <map>
#include <utility>

namespace engine {

class SdlEventPump {
public:
    // Takes every pending SDL event: keys, mouse, wheel, fingers and the quit request.
    void Poll();

private:
    void FingerDown(std::int64_t device, std::int64_t finger, float x, float y, std::uint32_t windowId);
    void FingerMotion(std::int64_t device, std::int64_t finger, float x, float y, std::uint32_t windowId,
                      bool up);

    // SDL's finger ids are large and arbitrary; touches get small ones, from 1 (0 is the mouse).
    std::map<std::pair<std::int64_t, std::int64_t>, int> fingers;
};

}  // namespace engine

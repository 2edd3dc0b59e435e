#pragma once
// Notices when another program destroys the game's window. On X11 every later request that names
// the window fails, and the default reaction to such an error is to exit on the spot, in the middle
// of a frame. While a watch lives, errors about its window are taken as "the window is gone": the
// game is asked to quit (and saves as usual), and the errors are dropped. Other errors go on to the
// handler that was there before. Does nothing on other video drivers.

#include <memory>

struct SDL_Window;

namespace engine {

class LostWindowWatch {
public:
    // Null when there is nothing to watch (not X11, or no Xlib to talk to).
    static std::unique_ptr<LostWindowWatch> Start(SDL_Window* window);

    // Destroy after the window and before the video subsystem quits: requests the dead window still
    // caused are answered first, while the watch can drop their errors.
    ~LostWindowWatch();
    LostWindowWatch(const LostWindowWatch&) = delete;
    LostWindowWatch& operator=(const LostWindowWatch&) = delete;

    bool lost() const;

    struct State;

private:
    explicit LostWindowWatch(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

}  // namespace engine

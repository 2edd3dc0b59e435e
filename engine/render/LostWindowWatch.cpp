#include "engine/render/LostWindowWatch.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"

namespace engine {

// Xlib comes with SDL's X11 driver; the engine does not link it, so its two functions are looked up
// in the running process.
struct LostWindowWatch::State {
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    using Sync = int (*)(Display*, Bool);

    Display* display = nullptr;
    Window window = 0;
    SetErrorHandler setErrorHandler = nullptr;
    Sync sync = nullptr;
    XErrorHandler previous = nullptr;
    bool lost = false;
};

namespace {

// Xlib has one error handler per process, so one watch at a time.
LostWindowWatch::State* watching = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
    LostWindowWatch::State* s = watching;
    if (s != nullptr && display == s->display) {
        // BadWindow, BadDrawable, or an extension's own code for it (GLX has one): any error that
        // names the window means it is no longer there.
        if (error->resourceid == s->window && !s->lost) {
            s->lost = true;
            // No Xlib calls in here: the log and a flag only.
            Log::Warning("Render: the window was destroyed by another program; quitting");
            Application::Quit();
        }
        // Once it is gone, whatever still names it (or things drawn into it) fails too.
        if (s->lost) return 0;
    }
    if (s != nullptr && s->previous != nullptr) return s->previous(display, error);
    return 0;
}

}  // namespace

std::unique_ptr<LostWindowWatch> LostWindowWatch::Start(SDL_Window* window) {
    if (window == nullptr || watching != nullptr) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto state = std::make_unique<State>();
    state->setErrorHandler =
        reinterpret_cast<State::SetErrorHandler>(dlsym(RTLD_DEFAULT, "XSetErrorHandler"));
    state->sync = reinterpret_cast<State::Sync>(dlsym(RTLD_DEFAULT, "XSync"));
    if (state->setErrorHandler == nullptr || state->sync == nullptr) return nullptr;
    state->display = info.info.x11.display;
    state->window = info.info.x11.window;
    watching = state.get();
    state->previous = state->setErrorHandler(&OnXError);
    return std::unique_ptr<LostWindowWatch>(new LostWindowWatch(std::move(state)));
}

LostWindowWatch::LostWindowWatch(std::unique_ptr<State> s) : state(std::move(s)) {}

LostWindowWatch::~LostWindowWatch() {
    state->sync(state->display, False);
    state->setErrorHandler(state->previous);
    watching = nullptr;
}

bool LostWindowWatch::lost() const { return state->lost; }

}  // namespace engine

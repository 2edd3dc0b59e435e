// The input phase at the start of every frame: SDL's events, then the input script, then the
// frame's input state from everything posted since the last frame.

#include "engine/core/Engine.hpp"
#include "engine/input/internal/InputInternal.hpp"
#include "engine/input/internal/SdlEventPump.hpp"

namespace engine {
namespace {

class InputSystem : public EngineSystem {
public:
    explicit InputSystem(const EngineOptions& options) {
        detail::ResetInputState(options);
        detail::ResetInputQueue();
        detail::ResetInputScript(false);
        if (!options.inputScript.empty()) detail::StartInputScript(options.inputScript);
    }
    ~InputSystem() override {
        detail::ResetInputState(EngineOptions{});
        detail::ResetInputQueue();
        detail::ResetInputScript(true);
    }

    void EarlyUpdate() override {
        pump.Poll();
        detail::PlayInputScript();
        detail::BeginInputFrame();
    }

private:
    SdlEventPump pump;
};

ENGINE_REGISTER_SYSTEM(InputSystem, INPUT);
ENGINE_STATIC_RESET("engine.input", [] {
    detail::ResetInputState({});
    detail::ResetInputQueue();
    detail::ResetInputScript(true);
});

}  // namespace
}  // namespace engine

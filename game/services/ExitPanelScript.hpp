#pragma once
// The game's own panel for leaving the game, held by the publisher bridge (its m_exitPanel) and
// opened by the back key when the publisher has no exit dialog. Its two buttons, found at "bg/sure"
// and "bg/cancel", quit through the publisher's facade or close the panel; both first put the time
// scale back to 1, as closing the panel does in any way.

#include "engine/core/Core.hpp"

namespace engine {
class Button;
}

class ExitPanelScript : public engine::Behaviour {
    ENGINE_TYPE(ExitPanelScript, engine::Behaviour)

public:
    static constexpr const char* SURE_PATH = "bg/sure";
    static constexpr const char* CANCEL_PATH = "bg/cancel";

    engine::Handle<engine::Button> m_closeBtn;  // not used
    engine::Handle<engine::Button> m_sureBtn;
    engine::Handle<engine::Button> m_cancelBtn;
    float timescaleRecord = 1.0f;                       // not used
    engine::Handle<engine::GameObject> m_bottomHTExit;  // not used

    void OnSure();
    void OnCancel();
    void Init() {}

    static void Reflect(engine::Reflector<ExitPanelScript>& r);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};

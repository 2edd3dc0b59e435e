/*
 * Wires the exit panel's two buttons in Start and handles their clicks. Enabling the panel tells
 * the publisher bridge through OnHidePelto, if a bridge exists, and disabling it returns the time
 * scale to 1. OnSure asks the publisher's facade to exit, and OnCancel switches the panel off.
 */
#include "game/services/ExitPanelScript.hpp"

#include "engine/ui/Button.hpp"
#include "game/services/Pelto.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(ExitPanelScript);

namespace {

// Returns null, after logging an error, both when the path finds no child and when the child has
// no Button. Start then skips that button and still wires the other; root must not be null.
engine::Button* ButtonAt(engine::GameObject* root, const char* path) {
    engine::Transform* child = root->transform()->Find(path);
    engine::Button* button = child ? child->GetComponent<engine::Button>() : nullptr;
    if (!button)
        engine::Log::Error(std::string("ExitPanelScript: no button at ") + path + " in " + root->name());
    return button;
}

}  // namespace

void ExitPanelScript::Reflect(engine::Reflector<ExitPanelScript>& r) {
    r.field("m_closeBtn", &ExitPanelScript::m_closeBtn);
    r.field("m_sureBtn", &ExitPanelScript::m_sureBtn);
    r.field("m_cancelBtn", &ExitPanelScript::m_cancelBtn);
    r.field("timescaleRecord", &ExitPanelScript::timescaleRecord);
    r.field("m_bottomHTExit", &ExitPanelScript::m_bottomHTExit);
    r.method("OnSure", &ExitPanelScript::OnSure);
    r.method("OnCancel", &ExitPanelScript::OnCancel);
    r.method("Init", &ExitPanelScript::Init);
}

void ExitPanelScript::Start() {
    // Replaces whatever the content assigned to the two reflected button fields.
    m_sureBtn = ButtonAt(gameObject(), SURE_PATH);
    m_cancelBtn = ButtonAt(gameObject(), CANCEL_PATH);
    // The panel's own actions only: whatever content bound to the buttons goes.
    const engine::Handle<ExitPanelScript> self(this);
    if (engine::Button* sure = m_sureBtn.Get()) {
        // Handlers sit in two places, the added listeners and the calls list, so both are emptied
        // before the panel adds its own.
        sure->onClick.RemoveAllListeners();
        sure->onClick.calls.clear();
        // Captures a handle rather than a raw pointer, so a click that arrives after this
        // component is gone does nothing.
        sure->onClick.AddListener([self] {
            if (self) self->OnSure();
        });
    }
    if (engine::Button* cancel = m_cancelBtn.Get()) {
        cancel->onClick.RemoveAllListeners();
        cancel->onClick.calls.clear();
        cancel->onClick.AddListener([self] {
            if (self) self->OnCancel();
        });
    }
}

void ExitPanelScript::OnEnable() {
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->OnHidePelto();
}

// Covers closings that do not pass through either button, so the game is not left at another time
// scale.
void ExitPanelScript::OnDisable() { engine::Time::SetTimeScale(1.0f); }

void ExitPanelScript::OnSure() {
    engine::Time::SetTimeScale(1.0f);
    Pelto::ToolManager::Instance()->ApplicationExit();
}

void ExitPanelScript::OnCancel() {
    engine::Time::SetTimeScale(1.0f);
    gameObject()->SetActive(false);
}

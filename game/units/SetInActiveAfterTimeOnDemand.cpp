#include "game/units/SetInActiveAfterTimeOnDemand.hpp"

ENGINE_REGISTER(SetInActiveAfterTime);
ENGINE_REGISTER(SetInActiveAfterTimeOnDemand);

namespace {

// Waits on scaled time, then hides the object. Started on the object's own behaviour, the wait
// ends with it when the object is hidden or destroyed first.
engine::Routine HideAfter(engine::GameObject* object, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    object->SetActive(false);
}

}  // namespace

void SetInActiveAfterTime::Reflect(engine::Reflector<SetInActiveAfterTime>& r) {
    r.field("secondsToWait", &SetInActiveAfterTime::secondsToWait);
}

void SetInActiveAfterTime::OnEnable() { StartCoroutine(HideAfter(gameObject(), secondsToWait)); }

void SetInActiveAfterTimeOnDemand::Reflect(engine::Reflector<SetInActiveAfterTimeOnDemand>& r) {
    r.field("secondsToWait", &SetInActiveAfterTimeOnDemand::secondsToWait);
    r.method("StartTimer", &SetInActiveAfterTimeOnDemand::StartTimer);
}

void SetInActiveAfterTimeOnDemand::StartTimer() { StartCoroutine(HideAfter(gameObject(), secondsToWait)); }

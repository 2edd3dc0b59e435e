/*
 * Copies a remotely tuned flag onto the popup each frame, and answers either button by reporting
 * an event and then opening ANDROID_LINK.
 */
#include "game/services/PopupAd.hpp"

#include "game/services/RemoteTuningVariables.hpp"
#include "game/services/VornhalAnalytics.hpp"

ENGINE_REGISTER(PopupAd);

void PopupAd::Reflect(engine::Reflector<PopupAd>& r) {
    r.field("popup", &PopupAd::popup);
    r.field("ANDROID_LINK", &PopupAd::ANDROID_LINK);
    r.field("IOS_LINK", &PopupAd::IOS_LINK);
    r.method("BrindlewynAdButton", &PopupAd::BrindlewynAdButton);
    r.method("BrindlewynAdButtonFullScreen", &PopupAd::BrindlewynAdButtonFullScreen);
}

void PopupAd::Update() {
    RemoteTuningVariables* tuning = RemoteTuningVariables::instance.Get();
    engine::GameObject* target = popup.Get();
    // Without tuning there is no flag to follow, so the popup is left alone.
    if (!tuning || !target) return;
    // Acts only on a difference, so SetActive is not called every frame.
    if (target->activeSelf() != tuning->isShowingBrindlewynPopupAd)
        target->SetActive(tuning->isShowingBrindlewynPopupAd);
}

void PopupAd::BrindlewynAdButton() {
    VornhalAnalytics::ReportEvent(std::string("Ad Brindlewyn Popup"));
    engine::Application::OpenURL(ANDROID_LINK);
}

// Differs from the popup button only in its event name, which keeps the two placements apart in
// the statistics.
void PopupAd::BrindlewynAdButtonFullScreen() {
    VornhalAnalytics::ReportEvent(std::string("Ad Brindlewyn Fullscreen"));
    engine::Application::OpenURL(ANDROID_LINK);
}

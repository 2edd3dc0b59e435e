/*
 * Moves a canvas group's alpha by one Lerp step at a time. StartFadeOut only raises a flag; Update
 * does the fading from the next time it runs.
 */
#include "game/frontend/FadeOutIn.hpp"

#include "engine/ui/CanvasGroup.hpp"

ENGINE_REGISTER(FadeOutIn);

void FadeOutIn::Reflect(engine::Reflector<FadeOutIn>& r) {
    r.field("isFadingOut", &FadeOutIn::isFadingOut);
    r.method("StartFadeOut", &FadeOutIn::StartFadeOut);
}

void FadeOutIn::Start() { engine::Object::DontDestroyOnLoad(gameObject()); }

void FadeOutIn::StartFadeOut() { isFadingOut = true; }

bool FadeOutIn::StartFadeOutOfTagged() {
    engine::GameObject* tagged = engine::GameObject::FindWithTag(TAG);
    FadeOutIn* fade = tagged ? tagged->GetComponent<FadeOutIn>() : nullptr;
    if (!fade) return false;
    fade->StartFadeOut();
    return true;
}

void FadeOutIn::Update() {
    if (!isFadingOut) return;
    auto* group = GetComponentInChildren<engine::CanvasGroup>(true);
    if (!group) return;
    // Each step keeps 98% of the alpha, so it approaches 0 without landing on it, hence the
    // threshold below. From 1 it takes 228 steps to fall under 0.01, about 3.8 s at 60 frames a
    // second.
    group->alpha = engine::Mathf::Lerp(group->alpha, 0.0f, FADE_OUT_FACTOR);
    // Gone at the end of this frame, before anything draws it again.
    if (group->alpha < GONE_ALPHA) engine::Object::Destroy(gameObject());
}

void FadeOutIn::FadeIn() {
    if (auto* group = GetComponentInChildren<engine::CanvasGroup>(true))
        group->alpha = engine::Mathf::Lerp(group->alpha, 1.0f, FADE_IN_FACTOR);
}

/*
 * Start shows the skip button, and Skip swaps the sequence for the main camera and starts loading
 * the battle. SkipIntroAtEnd forwards to the same Skip, so both endings take one path.
 */
#include "game/modes/Intro.hpp"

#include "game/frontend/LoadingScreen.hpp"

ENGINE_REGISTER(Intro);
ENGINE_REGISTER(SkipIntroAtEnd);

void Intro::Reflect(engine::Reflector<Intro>& r) {
    r.field("skip", &Intro::skip);
    r.field("sequence", &Intro::sequence);
    r.field("mainCamera", &Intro::mainCamera);
    r.method("Skip", &Intro::Skip);
}

void Intro::Start() {
    if (skip) skip->SetActive(true);
}

void Intro::Skip() {
    // An unset handle is passed over, and the load still starts.
    if (skip) skip->SetActive(false);
    if (sequence) sequence->SetActive(false);
    if (mainCamera) mainCamera->SetActive(true);
    StartCoroutine(LoadingScreen::LoadLevel("Game", true, LoadingScreen::MINIMUM_LOADING_TIME));
}

void SkipIntroAtEnd::Reflect(engine::Reflector<SkipIntroAtEnd>& r) {
    r.field("intro", &SkipIntroAtEnd::intro);
    r.method("Skip", &SkipIntroAtEnd::Skip);
}

void SkipIntroAtEnd::Skip() {
    if (intro) intro->Skip();
}

/*
 * Keeps one saved integer as a seen flag: Start hides the object when it is 1, and Close sets it.
 */
#include "game/frontend/TapToPlayAnyLevelOnlyShowOnce.hpp"

#include "engine/data/PlayerPrefs.hpp"

ENGINE_REGISTER(TapToPlayAnyLevelOnlyShowOnce);

void TapToPlayAnyLevelOnlyShowOnce::Reflect(engine::Reflector<TapToPlayAnyLevelOnlyShowOnce>& r) {
    r.method("Close", &TapToPlayAnyLevelOnlyShowOnce::Close);
}

void TapToPlayAnyLevelOnlyShowOnce::Start() {
    if (engine::PlayerPrefs::GetInt(KEY, 0) == 1) gameObject()->SetActive(false);
}

void TapToPlayAnyLevelOnlyShowOnce::Close() {
    engine::PlayerPrefs::SetInt(KEY, 1);
    // Written out at once, so the flag does not depend on a later save.
    engine::PlayerPrefs::Save();
    gameObject()->SetActive(false);
}

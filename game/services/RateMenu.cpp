/*
 * Decides, on the first menu visit of a process, whether the rating popup appears, and counts the
 * launch at the same time. Init is gated by the session flag, so returning to the menu later
 * neither counts nor asks again. Update and TookBackKeyThisFrame share backKeyFrame, which lets
 * another screen ask who owns an Escape press whichever of the two is updated first.
 */
#include "game/services/RateMenu.hpp"

#include <algorithm>
#include <climits>

#include "engine/core/StaticReset.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/input/Input.hpp"
#include "game/progression/CampaignData.hpp"

ENGINE_REGISTER(RateMenu);

bool RateMenu::IS_FIRST_TIME_ON_GAME_MENU_THIS_SESSION = true;

ENGINE_STATIC_RESET("game.RateMenu", [] { RateMenu::IS_FIRST_TIME_ON_GAME_MENU_THIS_SESSION = true; });

void RateMenu::Reflect(engine::Reflector<RateMenu>& r) {
    r.field("packageId", &RateMenu::packageId);
    r.method("Init", &RateMenu::Init);
    r.method("Rate", &RateMenu::Rate);
}

void RateMenu::Init() {
    if (!IS_FIRST_TIME_ON_GAME_MENU_THIS_SESSION) return;
    // This is the count before the present launch: the first run reads 0 and stores 1, so the
    // threshold of 4 is first met on the fifth run.
    const int opened = engine::PlayerPrefs::GetInt(TIMES_OPENED_KEY, 0);
    engine::Log::Info("Number of times opened app: " + std::to_string(opened));
    // The furthest of the three save slots decides, so one advanced campaign is enough.
    int best = -1;
    for (int slot = 0; slot < 3; ++slot) best = std::max(best, CampaignData::GetSaveSlotProgress(slot));
    const int asked = engine::PlayerPrefs::GetInt(HAS_ASKED_KEY, 0);
    engine::Log::Info("Has already asked to rate: " + std::to_string(asked));
    if (opened >= MIN_TIMES_OPENED && best >= MIN_PROGRESS && asked == 0) {
        gameObject()->SetActive(true);
        // Written when the popup is shown, not when the player rates, so closing it with the back
        // key also uses up the one request.
        engine::PlayerPrefs::SetInt(HAS_ASKED_KEY, 1);
    }
    // Saturates rather than wrapping after a tampered count.
    engine::PlayerPrefs::SetInt(TIMES_OPENED_KEY, opened < INT_MAX ? opened + 1 : opened);
    engine::PlayerPrefs::Save();
    IS_FIRST_TIME_ON_GAME_MENU_THIS_SESSION = false;
}

void RateMenu::Rate() {
    // Market links open on the mobile platform only; elsewhere the opener refuses and logs.
    engine::Application::OpenURL("market://details?id=" + packageId);
    gameObject()->SetActive(false);
}

namespace {
int backKeyFrame = -1;  // the frame whose back key closed the popup
}  // namespace

ENGINE_STATIC_RESET("game.RateMenu.backKeyFrame", [] { backKeyFrame = -1; });

bool RateMenu::TookBackKeyThisFrame() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) return false;
    // If the popup's Update ran first, it is already hidden and only the frame number tells; if
    // the caller runs first, the popup is still found.
    return backKeyFrame == engine::Time::frameCount() ||
           engine::GameObject::FindObjectOfType<RateMenu>() != nullptr;
}

void RateMenu::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) {
        backKeyFrame = engine::Time::frameCount();
        gameObject()->SetActive(false);
    }
}

/*
 * Shows the finished campaign's results: Start fills the texts once from CampaignData's static
 * values, and after that Escape or a button loads another scene. Both times go through FormatTime,
 * which turns a damaged or oversized value into a printable one. Texts, animator and publisher are
 * each skipped when absent.
 */
#include "game/battle/EndOfGame.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/FadeOutIn.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(EndOfGame);

namespace {

std::string TwoDigits(long long value) { return (value <= 9 ? "0" : "") + std::to_string(value); }

}  // namespace

void EndOfGame::Reflect(engine::Reflector<EndOfGame>& r) {
    r.field("timeToFinish", &EndOfGame::timeToFinish);
    r.field("totalTimeToFinish", &EndOfGame::totalTimeToFinish);
    r.field("difficlty", &EndOfGame::difficlty);
    r.field("panelAnimator", &EndOfGame::panelAnimator);
    r.method("BackToMainMenu", &EndOfGame::BackToMainMenu);
    r.method("BackToMap", &EndOfGame::BackToMap);
}

std::string EndOfGame::FormatTime(float seconds) {
    // A saved time that is negative or not a number shows as no time at all.
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    // Far beyond any play time, and still a whole number of minutes that fits.
    const double s = std::min(static_cast<double>(seconds), 6.0e17);
    // 125.7 s gives 2 whole minutes and a rest of 5, shown as 02:05; cutting both parts down keeps
    // the rest below 60.
    const auto minutes = static_cast<long long>(std::floor(s / 60.0));
    const auto rest = static_cast<long long>(std::floor(std::fmod(s, 60.0)));
    return TwoDigits(minutes) + ":" + TwoDigits(rest);
}

void EndOfGame::Start() {
    // Game::DelayedCampaignWin stops time before it loads this scene, so it is set running again
    // here.
    engine::Time::SetTimeScale(1.0f);
    if (engine::Text* text = difficlty.Get())
        text->SetText(CampaignData::DifficultyToString(CampaignData::difficulty));
    if (engine::Text* text = timeToFinish.Get()) text->SetText(FormatTime(CampaignData::time));
    // Without the tracking flag the trigger is not sent and the total keeps the text the scene
    // gave it.
    if (CampaignData::isTrackingTotalPlayTime) {
        if (engine::Animator* animator = panelAnimator.Get()) animator->SetTrigger("DoesHaveTotalPlayTime");
        if (engine::Text* text = totalTimeToFinish.Get()) text->SetText(FormatTime(CampaignData::totalTime));
    }
    FadeOutIn::StartFadeOutOfTagged();
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->GetAllAudio();
}

void EndOfGame::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) BackToMainMenu();
}

void EndOfGame::BackToMainMenu() { engine::SceneManager::LoadScene("MainMenu"); }

void EndOfGame::BackToMap() { engine::SceneManager::LoadScene("Map"); }

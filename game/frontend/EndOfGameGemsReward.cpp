#include "game/frontend/EndOfGameGemsReward.hpp"

#include "engine/data/PlayerPrefs.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ShopData.hpp"

ENGINE_REGISTER(EndOfGameGemsReward);

namespace {
// The game-services event of the grant: configuration, never sent.
constexpr const char* GEMS_EVENT_ID = "event_finished_campaign_gems";
}  // namespace

void EndOfGameGemsReward::Reflect(engine::Reflector<EndOfGameGemsReward>& r) {
    r.method("DelayedGemReward", &EndOfGameGemsReward::DelayedGemReward);
}

int EndOfGameGemsReward::GemsForDifficulty(int difficulty) {
    switch (difficulty) {
        case 0:
            return 500;
        case 1:
            return 1000;
        case 2:
            return 1500;
        default:
            return 0;
    }
}

std::string EndOfGameGemsReward::KeyFor(int difficulty) { return KEY_PREFIX + std::to_string(difficulty); }

void EndOfGameGemsReward::Start() {
    if (engine::PlayerPrefs::GetInt(KeyFor(CampaignData::difficulty), 0) != 0) {
        gameObject()->SetActive(false);
        return;
    }
    Invoke("DelayedGemReward", DELAY);
}

void EndOfGameGemsReward::DelayedGemReward() {
    const int difficulty = CampaignData::difficulty;
    const int amount = GemsForDifficulty(difficulty);
    ShopData::Load();
    const int before = ShopData::gems;
    // The mark goes in with the grant's own save, so a reward is never given twice.
    engine::PlayerPrefs::SetInt(KeyFor(difficulty), 1);
    const float shownBefore = ShopData::gemsToDisplay;
    ShopData::GiveGems(amount, GEMS_EVENT_ID, false, std::string("Gems"), nullptr);
    engine::PlayerPrefs::Save();
    // The fly-in raises the shown count as its gems land; the grant must not raise it first.
    if (GemRewardEffect::Show(before, ShopData::gems, nullptr) && amount > 0)
        ShopData::gemsToDisplay = shownBefore;
}

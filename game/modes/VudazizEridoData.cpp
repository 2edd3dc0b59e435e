/*
 * Reads and writes the run's values as separate preferences, with each getter and setter sharing a
 * name. The setters do not flush the preferences themselves. Finish only reports the nights and
 * changes no stored value. StartNewVudazizEridoCampaign records how long the old run lasted, wipes
 * its keys and resets its campaign slot, in that order, because the length comes from a key it
 * deletes.
 */
#include "game/modes/VudazizEridoData.hpp"

#include <string>

#include "engine/core/Core.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/Services.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/services/VornhalAnalytics.hpp"

int VudazizEridoData::daysSurvivedInLastRun = 0;

void VudazizEridoData::ResetForTests() { daysSurvivedInLastRun = 0; }

ENGINE_STATIC_RESET("game.VudazizEridoData", [] { VudazizEridoData::ResetForTests(); });

namespace {

using Achievement = AchievementsData::AchievementType;

// The zombie kinds whose first sighting is announced, in the alerts' order.
constexpr const char* ALERT_KINDS[] = {"ZOMBIE",      "ZOMBIE_RISER", "ZOMBIE_THROWER", "ZOMBIE_RUNNER",
                                       "ZOMBIE_TANK", "ZOMBIE_KAI",   "ZOMBIE_LEADER",  "ZOMBIE_TANK_LEADER"};

}  // namespace

int VudazizEridoData::_currentDay() { return engine::PlayerPrefs::GetInt(CURRENT_DAY_KEY, 0); }

void VudazizEridoData::_currentDay(int value) {
    engine::PlayerPrefs::SetInt(CURRENT_DAY_KEY, value);
    // Each threshold is tested on its own, so a jump still unlocks the lower ones: a value of 12
    // unlocks the 10, 5 and 1 day achievements.
    if (value >= 20) AchievementsData::Unlock(Achievement::VUDAZIZ_ERIDO_20_DAY);
    if (value >= 10) AchievementsData::Unlock(Achievement::VUDAZIZ_ERIDO_10_DAY);
    if (value >= 5) AchievementsData::Unlock(Achievement::VUDAZIZ_ERIDO_5_DAY);
    if (value >= 1) AchievementsData::Unlock(Achievement::VUDAZIZ_ERIDO_1_DAY);
}

int VudazizEridoData::_gold() {
    // HasKey tells a run that has spent everything, which reads 0, from one with no stored gold,
    // which reads DEFAULT_GOLD.
    return engine::PlayerPrefs::HasKey(GOLD_KEY) ? engine::PlayerPrefs::GetInt(GOLD_KEY) : DEFAULT_GOLD;
}
void VudazizEridoData::_gold(int value) { engine::PlayerPrefs::SetInt(GOLD_KEY, value); }

int VudazizEridoData::_zombiesKilled() { return engine::PlayerPrefs::GetInt(ZOMBIES_KILLED_KEY, 0); }
void VudazizEridoData::_zombiesKilled(int value) { engine::PlayerPrefs::SetInt(ZOMBIES_KILLED_KEY, value); }

int VudazizEridoData::_bestDaysSurvived() { return engine::PlayerPrefs::GetInt(BEST_DAYS_SURVIVED_KEY, 0); }
void VudazizEridoData::_bestDaysSurvived(int value) {
    engine::PlayerPrefs::SetInt(BEST_DAYS_SURVIVED_KEY, value);
}

bool VudazizEridoData::_hasBarricade() {
    return engine::PlayerPrefs::HasKey(HAS_BARRICADE_KEY) &&
           engine::PlayerPrefs::GetInt(HAS_BARRICADE_KEY) == 1;
}
void VudazizEridoData::_hasBarricade(int value) { engine::PlayerPrefs::SetInt(HAS_BARRICADE_KEY, value); }

void VudazizEridoData::Finish() {
    // The stored day counts from zero, so a run that ends on day 4 reports 5 nights.
    const int nights = _currentDay() + 1;
    // Without game services the score is skipped, but the analytics event below is still sent.
    if (engine::IGameServices* services = engine::Services::GameServices())
        services->ReportScore(nights, NIGHTS_LEADERBOARD,
                              [](bool) { engine::Log::Info("Reported vudaziz erido days survived"); });
    VornhalAnalytics::ReportEvent(std::string("vudazizEridoNightsSurvived"),
                                  VornhalAnalytics::EventData{{"nights", nights}}, "");
}

void VudazizEridoData::StartNewVudazizEridoCampaign() {
    engine::Log::Info("Starting new Vudaziz Erido Campaign");
    CampaignData::SetSaveSlot(CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT);
    CampaignData::Load();
    // Must be read before the key is deleted below, or it would come out as 1. A stored day of 6
    // gives 7, which replaces a best of 5 but leaves a best of 9.
    daysSurvivedInLastRun = _currentDay() + 1;
    if (_bestDaysSurvived() < daysSurvivedInLastRun) _bestDaysSurvived(daysSurvivedInLastRun);
    // Deleting the gold key is what gives the new run its default gold. The best run's key is not
    // listed, so that record carries over.
    for (const char* key : {UNITS_KEY, CURRENT_DAY_KEY, GOLD_KEY, ZOMBIES_KILLED_KEY, UNITS_SEEN_KEY})
        engine::PlayerPrefs::DeleteKey(key);
    // Clears one flag per kind, under the prefix joined to the kind's name, such as
    // VudazizEridoDiscovered_ZOMBIE.
    for (const char* kind : ALERT_KINDS)
        engine::PlayerPrefs::SetInt(std::string(DISCOVERED_PREFIX) + kind, 0);
    engine::PlayerPrefs::Save();
    CampaignData::ResetSlot(CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT);
    // Set after the slot's reset, so the reset cannot undo it, and before Save, so it is stored
    // with the new run.
    CampaignData::level = 12;
    CampaignData::Save();
}

/*
 * Holds tournament progress in static fields and writes them together as one JSON preference.
 * ProgressToNextRound lowers the tier, and FinishTournament settles the crown, stamps the finish
 * time and clears the started flag; both end in Save. GetTournamentState stores nothing: it works
 * the state out from the flags and the clock on each call. Code that sets a field directly must
 * call Save itself for the change to last.
 */
#include "game/modes/TournamentData.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/data/Json.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/services/VornhalAnalytics.hpp"

int TournamentData::crownsNormal = 0;
int TournamentData::crownsHard = 0;
int TournamentData::crownsInsane = 0;
std::string TournamentData::avatar = "Miner";
int TournamentData::tier = 5;
bool TournamentData::hasStarted = false;
std::int64_t TournamentData::lastTournamentFinishTime = 0;
bool TournamentData::shouldShowWinLoss = false;
int TournamentData::difficulty = 0;

void TournamentData::ResetForTests() {
    crownsNormal = crownsHard = crownsInsane = 0;
    avatar = "Miner";
    tier = 5;
    hasStarted = false;
    lastTournamentFinishTime = 0;
    shouldShowWinLoss = false;
    difficulty = 0;
}

ENGINE_STATIC_RESET("game.TournamentData", [] { TournamentData::ResetForTests(); });

void TournamentData::Save() {
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["tier"] = tier;
    record["crownsNormal"] = crownsNormal;
    record["crownsHard"] = crownsHard;
    record["crownsInsane"] = crownsInsane;
    record["avatar"] = avatar;
    record["difficulty"] = difficulty;
    record["shouldShowWinLoss"] = shouldShowWinLoss;
    record["hasStarted"] = hasStarted;
    // The 64-bit time is stored as text, so a reader has to parse a string here, not a JSON
    // number.
    record["lastTournamentFinishTime"] = std::to_string(lastTournamentFinishTime);
    record["tournamentLadder"] = nlohmann::ordered_json::array();
    record["roundLevels"] = nlohmann::ordered_json::array();
    const std::string text = engine::json::DumpFloat32(record);
    engine::PlayerPrefs::SetString(SAVE_KEY, text);
    engine::PlayerPrefs::Save();
    engine::Log::Info("Save: " + text);
}

void TournamentData::ProgressToNextRound() {
    engine::Log::Info("Progress to next round: " + std::to_string(tier));
    // Four calls take tier from 4 to 0, which counts as won. A fifth gives -1, and later ones
    // leave it there but still save.
    if (tier > -1) --tier;
    Save();
}

bool TournamentData::HasWonTournament() { return tier <= 0; }

void TournamentData::FinishTournament() {
    engine::Log::Info("Finish Tournament");
    // The flag is cleared below, so a repeated call adds no second crown and does not restart the
    // wait; it only saves again.
    if (hasStarted) {
        if (HasWonTournament()) {
            VornhalAnalytics::ReportEvent(std::string("Win Tournament"));
            switch (difficulty) {
                case 0:
                    ++crownsNormal;
                    AchievementsData::Unlock(AchievementsData::AchievementType::WIN_NORMAL_CROWN);
                    VornhalAnalytics::ReportEvent(std::string("Win Normal Crown"));
                    break;
                case 1:
                    ++crownsHard;
                    AchievementsData::Unlock(AchievementsData::AchievementType::WIN_HARD_CROWN);
                    VornhalAnalytics::ReportEvent(std::string("Win Hard Crown"));
                    break;
                case 2:
                    ++crownsInsane;
                    AchievementsData::Unlock(AchievementsData::AchievementType::WIN_INSANE_CROWN);
                    VornhalAnalytics::ReportEvent(std::string("Win Insane Crown"));
                    break;
                // A difficulty outside 0 to 2 still reports the tournament win but adds no crown.
                default:
                    break;
            }
        }
        // Runs for a lost tournament as well as a won one, so both start the wait and leave a
        // result to show.
        lastTournamentFinishTime = UnixTimeNow();
        shouldShowWinLoss = true;
    }
    hasStarted = false;
    Save();
}

TournamentData::STATE TournamentData::GetTournamentState() {
    // Tested first because FinishTournament sets this flag and starts the wait together; the
    // result hides the wait until the flag is cleared.
    if (shouldShowWinLoss) return STATE::WIN_LOSS;
    if (hasStarted) return STATE::IN_PROGRESS;
    // In whole seconds this means at least SECONDS_TO_WAIT: 10799 seconds after the finish is
    // still WAITING, 10800 is ready. A finish time of 0 is long past, so a first tournament can
    // start at once.
    if (UnixTimeNow() - lastTournamentFinishTime > SECONDS_TO_WAIT - 1) return STATE::READY_TO_START;
    return STATE::WAITING;
}

std::int64_t TournamentData::UnixTimeNow() {
    return static_cast<std::int64_t>(std::floor(engine::Clock::Utc().ToUnixSeconds()));
}

#pragma once
// The tournament store: the round the player has reached, the crowns won per difficulty, the chosen
// avatar and the clock between tournaments, saved whole in the record "tournament".
//
// Least real for now: only what a battle's end reads and writes (the round, the flags and the
// clock, the crowns of a won tournament). The ladder of opponents, its levels, the avatar table and
// Load come with the tournament's screens; until then the record is written with an empty ladder.

#include <cstdint>
#include <string>

#include "engine/core/Core.hpp"

class TournamentData {
public:
    ENGINE_NESTED_ENUM(STATE, "TournamentData.STATE", WAITING = 0, READY_TO_START = 1, IN_PROGRESS = 2,
                       WIN_LOSS = 3)

    static constexpr const char* SAVE_KEY = "tournament";
    static constexpr std::int64_t SECONDS_TO_WAIT = 10800;

    static int crownsNormal;
    static int crownsHard;
    static int crownsInsane;
    static std::string avatar;
    static int tier;  // 4 first round ... 1 finals, 0 or -1 won
    static bool hasStarted;
    static std::int64_t lastTournamentFinishTime;  // UTC seconds since 1970
    static bool shouldShowWinLoss;
    static int difficulty;

    static void Save();
    // One round up (never past -1), saved.
    static void ProgressToNextRound();
    static bool HasWonTournament();
    // Ends the tournament: a won one adds its difficulty's crown; a started one starts the wait.
    static void FinishTournament();
    static STATE GetTournamentState();
    static std::int64_t UnixTimeNow();

    static void ResetForTests();
};

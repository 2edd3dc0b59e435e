#pragma once
// The Vudaziz Erido run's store: one preference key per value, read afresh on every access (no
// cache); the campaign slot 11 holds the run's upgrades.
//
// Least real for now: the values a night's end reads and writes (night, gold, kills, best run,
// the barricade flag) and the run's end. The saved army, the kinds met and the alerts come with
// the mode's nights.

#include <cstdint>

class VudazizEridoData {
public:
    static constexpr const char* CURRENT_DAY_KEY = "vudazizErido_currentDay";
    static constexpr const char* GOLD_KEY = "vudazizErido_gold";
    static constexpr const char* UNITS_KEY = "vudazizErido_units";
    static constexpr const char* UNITS_SEEN_KEY = "vudazizErido_unitsSeen";
    static constexpr const char* HAS_BARRICADE_KEY = "vudazizErido_hasBarricade";
    static constexpr const char* ZOMBIES_KILLED_KEY = "vudazizErido_zombiesKilled";
    static constexpr const char* TOTAL_ZOMBIES_KILLED_KEY = "vudazizErido_totalZombiesKilled";
    static constexpr const char* BEST_DAYS_SURVIVED_KEY = "vudazizErido_bestDaysSurvived";
    static constexpr const char* DISCOVERED_PREFIX = "VudazizEridoDiscovered_";
    static constexpr const char* NIGHTS_LEADERBOARD = "leaderboard_vudaziz_erido_nights";
    static constexpr int DEFAULT_GOLD = 500;

    // Nights reached by the run that the last new run replaced (not saved).
    static int daysSurvivedInLastRun;

    // The zero-based night to play next; setting it unlocks the nights achievements.
    static int _currentDay();
    static void _currentDay(int value);
    static int _gold();
    static void _gold(int value);
    static int _zombiesKilled();
    static void _zombiesKilled(int value);
    static int _bestDaysSurvived();
    static void _bestDaysSurvived(int value);
    // True only for a stored 1.
    static bool _hasBarricade();
    static void _hasBarricade(int value);

    // Reports the run's nights to the leaderboard and analytics (a lost night).
    static void Finish();
    // Ends the run and prepares a new one in slot 11.
    static void StartNewVudazizEridoCampaign();

    static void ResetForTests();
};

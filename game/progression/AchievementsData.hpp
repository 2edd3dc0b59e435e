#pragma once
// The achievements store: the 41 achievements with their built-in English and Chinese texts, the set
// the player has unlocked (the record "achievements"), and the reports to the platform's game
// services. Battle, mode and menu code unlock by type; a new unlock is saved at once and, unless the
// game services heard of it, queued for the in-game popup.

#include <string>
#include <string_view>

#include "engine/core/Reflection.hpp"
#include "game/shared/OrderedMap.hpp"

namespace engine {
class IGameServices;
}

class AchievementsData {
public:
    ENGINE_NESTED_ENUM(AchievementType, "AchievementsData.AchievementType", FINISH_NORMAL = 0,
                       FINISH_HARD = 1, FINISH_INSANE = 2, FIRST_KILL_AS_ZAZUVEVERO = 3,
                       FIRST_KILL_AS_ARCHER = 4, FIRST_KILL_AS_REVORAZO = 5, FIRST_KILL_AS_VUDARERO = 6,
                       FIRST_KILL_AS_GIANT = 7, DAMAGE_FROM_BEHIND = 8, THROW_A_SPEAR = 9, SWORD_JUMP = 10,
                       DROP_OFF_GOLD = 11, MAX_POPULATION = 12, EIGHT_MINERS = 13, PHALANX = 14,
                       ARCHER_CLAN = 15, FULL_MINER = 16, FULL_REVODARE = 17, FULL_ZAZUVEVERO = 18,
                       FULL_REVORAZO = 19, FULL_VUDARERO = 20, FULL_STATUE = 21, FULL_GIANT = 22,
                       DONT_NEED_NO_UPGRADES = 23, WIN_NORMAL_CROWN = 24, WIN_HARD_CROWN = 25,
                       WIN_INSANE_CROWN = 26, UNLOCK_ALL_AVATARS = 27, UNLOCK_REVODARE_AVATAR = 28,
                       UNLOCK_REVORAZO_AVATAR = 29, UNLOCK_VUDARERO_AVATAR = 30, UNLOCK_GIANT_AVATAR = 31,
                       VUDAZIZ_ERIDO_1_DAY = 32, VUDAZIZ_ERIDO_5_DAY = 33, VUDAZIZ_ERIDO_10_DAY = 34,
                       VUDAZIZ_ERIDO_20_DAY = 35, VUDAZIZ_ERIDO_KILL_100 = 36, VUDAZIZ_ERIDO_KILL_1000 = 37,
                       VUDAZIZ_ERIDO_KILL_KAI_WITH_USER = 38, VUDAZIZ_ERIDO_BARRICADE = 39,
                       VUDAZIZ_ERIDO_RUZURAZ_LIVES = 40)

    static constexpr int ACHIEVEMENT_COUNT = 41;
    static constexpr const char* SAVE_KEY = "achievements";
    // The game-services identifiers, by member name: configuration of the game-services account.
    static constexpr const char* IDS_PATH = "Settings/Achievements";

    struct Achievement {
        AchievementType type = AchievementType::FINISH_NORMAL;
        std::string name;  // the title
        std::string description;
        std::string googlePlayId;

        Achievement() = default;
        Achievement(AchievementType type, std::string name, std::string description,
                    std::string googlePlayId);
    };

    static OrderedMap<std::string, Achievement> achievements;   // by member name
    static OrderedMap<std::string, bool> achievementsUnlocked;  // by member name, in unlocking order
    static bool isLoaded;                                       // the saved record has been read

    // Where the reports go: the platform's game services unless the sign-in layer takes over.
    static engine::IGameServices* (*gameServices)();

    static void Load();
    static void InitAchievementDescriptions();
    static bool IsUnlocked(std::string_view achievement);
    static void Unlock(AchievementType achievement);
    static void Save();
    static void SyncWithGooglePlay();

    // The member name ("FINISH_NORMAL").
    static std::string NameOf(AchievementType achievement);

    static void ResetForTests();
};

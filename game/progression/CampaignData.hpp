#pragma once
// The campaign store: the selected save slot's progress (level, difficulty, upgrade points and
// levels, play time, tip flags), the fixed upgrade table, and the six difficulty-modifier sets on
// the content template "CampaignData". All state is static. Every Load re-reads the selected slot's
// record, so a change that is not saved at once is lost at the next Load (most queries call it);
// battle code reads the static fields directly.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Core.hpp"
#include "game/shared/OrderedMap.hpp"

namespace engine {
class Template;
}

class CampaignData : public engine::Behaviour {
    ENGINE_TYPE(CampaignData, engine::Behaviour)

public:
    // What a difficulty does to the computer's side.
    struct DifficultyModifiers {
        ENGINE_RECORD_NAMED(DifficultyModifiers, "CampaignData.DifficultyModifiers")

    public:
        float health = 1.0f;
        float damage = 1.0f;
        float unitCost = 1.0f;
        int extraMiners = 0;

        static void Reflect(engine::Reflector<DifficultyModifiers>& r);
    };

    // Set on the content template.
    DifficultyModifiers normalModifiers;
    DifficultyModifiers hardModifiers;
    DifficultyModifiers insaneModifiers;
    DifficultyModifiers normalTournamentModifiers;
    DifficultyModifiers hardTournamentModifiers;
    DifficultyModifiers insaneTournamentModifiers;

    static constexpr int TOURNAMENT_SAVE_SLOT = 10;
    static constexpr int VUDAZIZ_ERIDO_SAVE_SLOT = 11;
    static constexpr int MAX_UPGRADE_POINTS = 99;
    static constexpr const char* TEMPLATE_PATH = "CampaignData";

    static constexpr std::string_view U_MINER_BAG = "miner_bag";
    static constexpr std::string_view U_MINER_PICKAXE = "miner_pickaxe";
    static constexpr std::string_view U_STATUE_INCOME = "statue_income";
    static constexpr std::string_view U_STATUE_HEALTH = "statue_health";
    static constexpr std::string_view U_CASTLE_ARCHER = "castle_archer";
    static constexpr std::string_view U_ZAZUVEVERO_SWORD = "zazuvevero_sword";
    static constexpr std::string_view U_ZAZUVEVERO_SPEED = "zazuvevero_speed";
    static constexpr std::string_view U_REVODARE_ARROW = "revodare_arrow";
    static constexpr std::string_view U_REVORAZO_HELMET = "revorazo_helmet";
    static constexpr std::string_view U_REVORAZO_SPEAR = "revorazo_spear";
    static constexpr std::string_view U_REVORAZO_SHIELD = "revorazo_shield";
    static constexpr std::string_view U_VUDARERO_SUMMON = "vudarero_summon";
    static constexpr std::string_view U_VUDARERO_STUN = "vudarero_stun";
    static constexpr std::string_view U_GIANT_HEALTH = "giant_health";
    static constexpr std::string_view U_ENDLESS_BARRICADE = "endless_barricade";

    // Only its length counts: 12 is the last campaign level.
    static const std::array<std::string, 12> levels;

    static int saveSlotIndex;  // 0 to 2 campaign, 10 tournament, 11 Vudaziz Erido; never saved
    static int level;
    static int difficulty;  // 0 Normal, 1 Hard, 2 Insane
    static int upgradePoints;
    static float time;
    static bool hasShownAttackTip;
    static bool hasShownDefendTip;
    static bool isCampaignFinished;
    static int finishedCampaignLevelSelected;
    static bool isTrackingTotalPlayTime;
    static float totalTime;
    static OrderedMap<std::string, int> upgrades;  // bought level per upgrade id, in buying order
    static bool isLoaded;                          // the template has been loaded into `data`
    static engine::Handle<CampaignData> data;

    static OrderedMap<std::string, std::string> upgradeTitles;
    static OrderedMap<std::string, std::string> upgradeDescriptions;
    static OrderedMap<std::string, int> upgradeMaxLevels;

    // Slot selection and mode.
    static void SetSaveSlot(int saveSlot);
    static std::string GetSaveSlotFromIndex();  // "campaign" + the selected slot
    static bool IsInTournamentMode();
    static bool IsInVudazizEridoMode();

    // Record. Load never throws: an unreadable record is kept under its key + ".unreadable".
    static void Load();
    static void Save();
    // The template's component; a missing template throws after logging (ends the caller's callback).
    static CampaignData& GetData();
    static void Reset();
    static void ResetSlot(int slot);
    static void DeleteSaveSlot(int saveSlot);

    // Progress.
    static bool NextLevel();
    static bool PreviousLevel();
    static void SetDifficulty(int value);
    // The template's own set for the selected mode and difficulty (shared, not a copy).
    static DifficultyModifiers& GetDifficultyModifier();
    static std::string DifficultyToString(int value);

    // Upgrades.
    static int Upgrade(std::string_view upgrade);
    static bool SpendUpgradePoint();
    static int GetUpgradeLevel(std::string_view upgrade);
    static int GetUpgradeMaxLevel(std::string_view upgrade);
    static std::string GetUpgradeTitle(std::string_view upgrade);
    static std::string GetUpgradeDescription(std::string_view upgrade);
    static void InitUpgrades();

    // Summaries of any slot, read from its record without touching the statics.
    static int GetSaveSlotProgress(int saveSlot);
    static int GetSaveSlotDifficulty(int saveSlot);
    static float GetSaveSlotTime(int saveSlot);
    static bool GetSaveSlotIsFinished(int saveSlot);
    static bool DoesACampaignSaveExist();

    // Back to the state at process start.
    static void ResetForTests();

    static void Reflect(engine::Reflector<CampaignData>& r);

private:
    static std::shared_ptr<engine::Template> dataTemplate;  // keeps `data` alive
};

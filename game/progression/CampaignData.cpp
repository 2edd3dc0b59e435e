/*
 * Keeps one save slot's progress in static fields and exchanges it with a JSON record whose key
 * comes from saveSlotIndex. Load fetches the template, fills the upgrade tables, sets most
 * progress fields to their start values and lays the record over them; Save writes the fields back
 * under the selected key. The upgrade methods call Load themselves, so a change made in memory has
 * to be saved before one of them runs. The slot summaries read any slot's record and leave the
 * fields alone.
 */
#include "game/progression/CampaignData.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/content/Resources.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localization.hpp"
#include "game/frontend/MapTrail.hpp"
#include "game/progression/SavedRecord.hpp"
#include "game/progression/StoreCalls.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(CampaignData);

namespace {

constexpr const char* KEY_PREFIX = "campaign";
// Shown in every language when the armory has no point to spend.
constexpr const char* NOT_ENOUGH_POINTS_TIP = "升级点数不够";

// The title and description are copied into the maps as they stand, and the getters return them
// without translating them.
struct UpgradeRow {
    std::string_view id;
    const char* title;
    const char* description;
};

constexpr UpgradeRow UPGRADE_TABLE[] = {
    {CampaignData::U_MINER_BAG, "Miner Bag", "Miner Bag Description"},
    {CampaignData::U_MINER_PICKAXE, "Miner Pick Axe", "Miner Pickaxe Description"},
    {CampaignData::U_STATUE_INCOME, "Statue Crown", "Statue Income Description"},
    {CampaignData::U_STATUE_HEALTH, "Statue Size", "Statue Health Description"},
    {CampaignData::U_CASTLE_ARCHER, "Castle Archer", "Castle Archer Description"},
    {CampaignData::U_ZAZUVEVERO_SWORD, "Zazuvevero Sword", "Zazuvevero Sword Description"},
    {CampaignData::U_ZAZUVEVERO_SPEED, "Zazuvevero Helmet", "Zazuvevero Speed Description"},
    {CampaignData::U_REVODARE_ARROW, "Revodare Quiver", "Revodare Arrow Description"},
    {CampaignData::U_REVORAZO_HELMET, "Revorazo Helmet", "Revorazo Helmet Description"},
    {CampaignData::U_REVORAZO_SPEAR, "Revorazo Spear", "Revorazo Spear Description"},
    {CampaignData::U_REVORAZO_SHIELD, "Revorazo Shield", "Revorazo Shield Description"},
    {CampaignData::U_VUDARERO_SUMMON, "Vudarero Hat", "Vudarero Summon Description"},
    {CampaignData::U_VUDARERO_STUN, "Vudarero Staff", "Vudarero Stun Description"},
    {CampaignData::U_GIANT_HEALTH, "Giant Growth", "Giant Health Description"},
    {CampaignData::U_ENDLESS_BARRICADE, "Endless Barricade Title", "Endless Barricade Description"},
};

// Applies to any id without an entry in upgradeMaxLevels, even one that is not in the table.
// InitUpgrades enters a limit of its own only for U_ZAZUVEVERO_SWORD.
constexpr int DEFAULT_MAX_LEVEL = 3;

// Slot 2 gives "campaign2" and the tournament slot 10 gives "campaign10". Changing the prefix
// would leave existing records unread.
std::string SlotKey(int slot) { return KEY_PREFIX + std::to_string(slot); }

// The upgrade point sounds come from the armory's point of view: an upgrade bought, the last level
// bought, or a refusal.
void PlayUiSound(const char* group) {
    // The hook may be unset; the upgrade then goes on without a sound.
    if (StoreCalls::playUiSound) StoreCalls::playUiSound(group);
}

}  // namespace

const std::array<std::string, 12> CampaignData::levels = {"level1", "level2",  "level3",  "level4",
                                                          "level5", "level6",  "level7",  "level8",
                                                          "level9", "level10", "level11", "level12"};

int CampaignData::saveSlotIndex = 0;
int CampaignData::level = 1;
int CampaignData::difficulty = 0;
int CampaignData::upgradePoints = 0;
float CampaignData::time = 0.0f;
bool CampaignData::hasShownAttackTip = false;
bool CampaignData::hasShownDefendTip = false;
bool CampaignData::isCampaignFinished = false;
int CampaignData::finishedCampaignLevelSelected = 13;
bool CampaignData::isTrackingTotalPlayTime = false;
float CampaignData::totalTime = 0.0f;
OrderedMap<std::string, int> CampaignData::upgrades;
bool CampaignData::isLoaded = false;
engine::Handle<CampaignData> CampaignData::data;
OrderedMap<std::string, std::string> CampaignData::upgradeTitles;
OrderedMap<std::string, std::string> CampaignData::upgradeDescriptions;
OrderedMap<std::string, int> CampaignData::upgradeMaxLevels;
std::shared_ptr<engine::Template> CampaignData::dataTemplate;

ENGINE_STATIC_RESET("game.CampaignData", [] { CampaignData::ResetForTests(); });

// The strings here and in the next Reflect are tied to their members by hand; the compiler cannot
// notice when a renamed member and its string drift apart.
void CampaignData::DifficultyModifiers::Reflect(engine::Reflector<DifficultyModifiers>& r) {
    r.field("health", &DifficultyModifiers::health);
    r.field("damage", &DifficultyModifiers::damage);
    r.field("unitCost", &DifficultyModifiers::unitCost);
    r.field("extraMiners", &DifficultyModifiers::extraMiners);
}

void CampaignData::Reflect(engine::Reflector<CampaignData>& r) {
    r.field("normalModifiers", &CampaignData::normalModifiers);
    r.field("hardModifiers", &CampaignData::hardModifiers);
    r.field("insaneModifiers", &CampaignData::insaneModifiers);
    r.field("normalTournamentModifiers", &CampaignData::normalTournamentModifiers);
    r.field("hardTournamentModifiers", &CampaignData::hardTournamentModifiers);
    r.field("insaneTournamentModifiers", &CampaignData::insaneTournamentModifiers);
}

// ---------------------------------------------------------------- slots

void CampaignData::SetSaveSlot(int saveSlot) {
    // The campaign map's trail starts over when the slot changes.
    if (saveSlot != saveSlotIndex) MapTrail::Reset();
    // Only the index changes. The fields still hold the previous slot's progress until the next
    // Load, and a Save before that would write it under the new slot's key.
    saveSlotIndex = saveSlot;
}

std::string CampaignData::GetSaveSlotFromIndex() { return SlotKey(saveSlotIndex); }

bool CampaignData::IsInTournamentMode() { return saveSlotIndex == TOURNAMENT_SAVE_SLOT; }

bool CampaignData::IsInVudazizEridoMode() { return saveSlotIndex == VUDAZIZ_ERIDO_SAVE_SLOT; }

// ---------------------------------------------------------------- record

void CampaignData::Load() {
    // The template is kept after the first success, while the record below is read on every call.
    if (!isLoaded) {
        dataTemplate = engine::Resources::Load(TEMPLATE_PATH);
        CampaignData* component = dataTemplate ? dataTemplate->GetComponent<CampaignData>() : nullptr;
        if (!component && dataTemplate)
            engine::Log::ErrorOnce(std::string("Template ") + TEMPLATE_PATH +
                                   " has no CampaignData component");
        data = component;
    }
    InitUpgrades();

    // Difficulty, finishedCampaignLevelSelected and the two total-time fields are not reset here.
    // With no record to read they keep their present values: after SetDifficulty(2) on an empty
    // slot, Load saves a new record with difficulty 2. On a slot whose record holds a difficulty,
    // that one wins.
    level = 1;
    time = 0.0f;
    upgradePoints = 0;
    hasShownAttackTip = false;
    hasShownDefendTip = false;
    isCampaignFinished = false;
    // The record's entries are only added below, so without this clear the upgrades of the slot
    // loaded before would stay.
    upgrades.clear();

    const std::string key = GetSaveSlotFromIndex();
    SavedRecord::Result record = SavedRecord::Read(key);
    if (record.ok()) {
        using namespace engine::json;
        const engine::Json& j = record.value;
        // Fields the record leaves out keep what memory holds now.
        level = ReadInt(j, "level", level);
        difficulty = ReadInt(j, "difficulty", difficulty);
        time = ReadFloat(j, "time", time);
        upgradePoints = ReadInt(j, "upgradePoints", upgradePoints);
        hasShownDefendTip = ReadBool(j, "hasShownDefendTip", hasShownDefendTip);
        hasShownAttackTip = ReadBool(j, "hasShownAttackTip", hasShownAttackTip);
        isCampaignFinished = ReadBool(j, "isCampaignFinished", isCampaignFinished);
        finishedCampaignLevelSelected =
            ReadInt(j, "finishedCampaignLevelSelected", finishedCampaignLevelSelected);
        isTrackingTotalPlayTime = ReadBool(j, "isTrackingTotalPlayTime", isTrackingTotalPlayTime);
        totalTime = ReadFloat(j, "totalTime", totalTime);
        auto found = j.find("upgrades");
        if (found != j.end() && found->is_object()) {
            for (auto it = found->begin(); it != found->end(); ++it) {
                // A bad entry is skipped and the rest still load; the next Save then writes the
                // record without it.
                if (!it.value().is_number()) {
                    engine::Log::Warning("Campaign record " + key + ": upgrade " + it.key() +
                                         " is not a number");
                    continue;
                }
                upgrades.set(it.key(), ReadInt(*found, it.key(), 0));
            }
        }
    } else {
        // No record yet, or one that was kept aside as unreadable: start the slot afresh.
        Save();
    }
    // Stays false while the template or its component is missing, so each later Load tries to
    // fetch it again.
    isLoaded = static_cast<bool>(data);
}

// Writes every field as memory holds it, under the slot selected now, so the fields must belong to
// that slot. The index itself is not part of the record.
void CampaignData::Save() {
    engine::Json record = engine::Json::object();
    record["level"] = level;
    record["difficulty"] = difficulty;
    record["upgradePoints"] = upgradePoints;
    record["time"] = time;
    record["hasShownAttackTip"] = hasShownAttackTip;
    record["hasShownDefendTip"] = hasShownDefendTip;
    record["isCampaignFinished"] = isCampaignFinished;
    record["finishedCampaignLevelSelected"] = finishedCampaignLevelSelected;
    record["isTrackingTotalPlayTime"] = isTrackingTotalPlayTime;
    record["totalTime"] = totalTime;
    engine::Json upgradeLevels = engine::Json::object();
    for (const auto& [id, value] : upgrades) upgradeLevels[id] = value;
    record["upgrades"] = std::move(upgradeLevels);
    engine::PlayerPrefs::SetString(GetSaveSlotFromIndex(), engine::json::DumpFloat32(record));
    engine::PlayerPrefs::Save();
}

CampaignData& CampaignData::GetData() {
    if (!isLoaded) Load();
    // Checked apart from isLoaded, because Load returns normally even when it found no component.
    if (!data) {
        std::string message = std::string("Missing template: ") + TEMPLATE_PATH;
        engine::Log::ErrorOnce(message);
        throw std::runtime_error(message);
    }
    return *data;
}

// Does not leave the slot empty: Load finds no record and saves a fresh one at level 1 without
// points. The difficulty in memory carries over into it.
void CampaignData::Reset() {
    engine::PlayerPrefs::DeleteKey(GetSaveSlotFromIndex());
    engine::PlayerPrefs::Save();
    isLoaded = false;
    level = 1;
    time = 0.0f;
    upgradePoints = 0;
    upgrades.clear();
    Load();
}

// Unlike Reset, this takes any slot and does not load, so the deleted record stays absent. The
// fields go back to their start values whichever slot is selected; call Load before the next Save,
// or those values replace the selected slot's progress.
void CampaignData::ResetSlot(int slot) {
    engine::PlayerPrefs::DeleteKey(SlotKey(slot));
    engine::PlayerPrefs::Save();
    isLoaded = false;
    level = 1;
    upgradePoints = 0;
    upgrades.clear();
}

void CampaignData::DeleteSaveSlot(int saveSlot) {
    // Returning early also spares the fields in memory, which ResetSlot would set back even when
    // there is nothing to delete.
    if (!engine::PlayerPrefs::HasKey(SlotKey(saveSlot))) return;
    engine::PlayerPrefs::DeleteKey(SlotKey(saveSlot));
    ResetSlot(saveSlot);
}

// ---------------------------------------------------------------- progress

bool CampaignData::NextLevel() {
    // Works on memory as it stands: the won battle's changes are not in the record yet.
    level += 1;
    // Two points for each win, held at the limit: 98 points become 99, not 100. The points are
    // given for the last level too.
    upgradePoints = std::clamp(upgradePoints + 2, 0, MAX_UPGRADE_POINTS);
    if (level > static_cast<int>(levels.size())) {
        // Winning level 12 makes level 13, which is set back to 12, so the level stays within the
        // campaign and isCampaignFinished alone marks the end.
        level = static_cast<int>(levels.size());
        isCampaignFinished = true;
        Save();
        return false;
    }
    // Has to come before Upgrade, which calls Load: without it, the new level and points would be
    // replaced by the old ones from the record.
    Save();
    if (level == 4) {
        // The first sword level comes free: Upgrade takes a point and plays its sound, and the point
        // is given back.
        Upgrade(U_ZAZUVEVERO_SWORD);
        upgradePoints += 1;
        // Upgrade has already saved the record with the point taken, so the returned point needs
        // its own Save. Starting from 0 points and no sword level, the win gives 2, Upgrade leaves
        // 1, and this stores 2.
        Save();
    }
    return true;
}

bool CampaignData::PreviousLevel() {
    // Changes memory only; without a Save, the next Load brings the recorded level back.
    level -= 1;
    return true;
}

// Not saved here. A Load before the next Save replaces the value with the recorded one, if the
// slot has one.
void CampaignData::SetDifficulty(int value) { difficulty = value; }

CampaignData::DifficultyModifiers& CampaignData::GetDifficultyModifier() {
    // Comes before difficulty is read, because a first call loads the record and the difficulty
    // with it.
    CampaignData& d = GetData();
    if (IsInTournamentMode()) {
        if (difficulty == 0) return d.normalTournamentModifiers;
        if (difficulty == 1) return d.hardTournamentModifiers;
        // Any value other than 0 or 1 ends here, and likewise in the campaign sets below, which
        // also serve the Vudaziz Erido slot.
        return d.insaneTournamentModifiers;
    }
    if (difficulty == 0) return d.normalModifiers;
    if (difficulty == 1) return d.hardModifiers;
    return d.insaneModifiers;
}

std::string CampaignData::DifficultyToString(int value) {
    switch (value) {
        case 0:
            return engine::Localization::GetTranslation("Normal");
        case 1:
            return engine::Localization::GetTranslation("Hard");
        case 2:
            return engine::Localization::GetTranslation("Insane");
        // The -1 that GetSaveSlotDifficulty gives for a slot without a record lands here, so no
        // translation is looked up for it.
        default:
            return "";
    }
}

// ---------------------------------------------------------------- upgrades

int CampaignData::Upgrade(std::string_view upgrade) {
    // Tests the points in memory, while the deduction below uses those that Load has just read.
    // The two agree only if earlier changes were saved.
    if (upgradePoints < 1) {
        if (TamseyManager::instance) TamseyManager::instance->ShowTip(NOT_ENOUGH_POINTS_TIP);
        PlayUiSound("Error");
        // A refusal gives 0 and not the level reached, so an upgrade at level 2 also returns 0
        // when no point is left.
        return 0;
    }
    Load();
    auto found = upgrades.find(upgrade);
    int current = found != upgrades.end() ? found->second : 0;
    auto max = upgradeMaxLevels.find(upgrade);
    int maximum = max != upgradeMaxLevels.end() ? max->second : DEFAULT_MAX_LEVEL;
    // With a limit of 3, level 2 becomes 3, costs a point and plays the sound for the last level.
    // At level 3 the result stays 3, so no point is taken and the error sound plays.
    int next = std::min(maximum, current + 1);
    if (next > current) {
        upgrades.set(std::string(upgrade), next);
        upgradePoints -= 1;
        PlayUiSound(next == maximum ? "ArmoryUpgradeMax" : "ArmoryUpgrade");
    } else {
        PlayUiSound("Error");
    }
    Save();
    return next;
}

bool CampaignData::SpendUpgradePoint() {
    if (upgradePoints <= 0) return false;
    // Load must come before the deduction; the other way round, it would restore the recorded
    // points and the spending would be lost.
    Load();
    upgradePoints -= 1;
    Save();
    return true;
}

// Each call reads and parses the record again, so code that needs the level often should keep the
// result. An upgrade never bought gives 0.
int CampaignData::GetUpgradeLevel(std::string_view upgrade) {
    Load();
    auto found = upgrades.find(upgrade);
    return found != upgrades.end() ? found->second : 0;
}

int CampaignData::GetUpgradeMaxLevel(std::string_view upgrade) {
    Load();
    auto found = upgradeMaxLevels.find(upgrade);
    return found != upgradeMaxLevels.end() ? found->second : DEFAULT_MAX_LEVEL;
}

std::string CampaignData::GetUpgradeTitle(std::string_view upgrade) {
    Load();
    auto found = upgradeTitles.find(upgrade);
    return found != upgradeTitles.end() ? found->second : "";
}

std::string CampaignData::GetUpgradeDescription(std::string_view upgrade) {
    Load();
    auto found = upgradeDescriptions.find(upgrade);
    return found != upgradeDescriptions.end() ? found->second : "";
}

// Runs on every Load and has to be repeatable: the same ids get the same values each time.
void CampaignData::InitUpgrades() {
    upgradeMaxLevels.set(std::string(U_ZAZUVEVERO_SWORD), 4);
    upgradeDescriptions.clear();
    for (const UpgradeRow& row : UPGRADE_TABLE) {
        upgradeTitles.set(std::string(row.id), row.title);
        upgradeDescriptions.set(std::string(row.id), row.description);
    }
}

// ---------------------------------------------------------------- summaries

int CampaignData::GetSaveSlotProgress(int saveSlot) {
    SavedRecord::Result record = SavedRecord::Peek(SlotKey(saveSlot));
    // A new slot starts at level 1, so -1 marks a slot with no readable level.
    if (!record.ok() || !record.value.contains("level")) return -1;
    return engine::json::ReadInt(record.value, "level", -1);
}

int CampaignData::GetSaveSlotDifficulty(int saveSlot) {
    SavedRecord::Result record = SavedRecord::Peek(SlotKey(saveSlot));
    // 0 is a real difficulty, Normal, so a missing one has to be -1.
    if (!record.ok() || !record.value.contains("difficulty")) return -1;
    return engine::json::ReadInt(record.value, "difficulty", -1);
}

float CampaignData::GetSaveSlotTime(int saveSlot) {
    SavedRecord::Result record = SavedRecord::Peek(SlotKey(saveSlot));
    // A slot without a record and one not yet played both give 0; GetSaveSlotProgress tells them
    // apart.
    if (!record.ok()) return 0.0f;
    return engine::json::ReadFloat(record.value, "time", 0.0f);
}

bool CampaignData::GetSaveSlotIsFinished(int saveSlot) {
    SavedRecord::Result record = SavedRecord::Peek(SlotKey(saveSlot));
    if (!record.ok()) return false;
    return engine::json::ReadBool(record.value, "isCampaignFinished", false);
}

bool CampaignData::DoesACampaignSaveExist() {
    // Only the three campaign slots count; tournament and Vudaziz Erido records are left out. The
    // key alone is tested, so a record that cannot be read counts as well.
    for (int slot = 0; slot <= 2; ++slot)
        if (engine::PlayerPrefs::HasKey(SlotKey(slot))) return true;
    return false;
}

// ---------------------------------------------------------------- tests

void CampaignData::ResetForTests() {
    saveSlotIndex = 0;
    level = 1;
    difficulty = 0;
    upgradePoints = 0;
    time = 0.0f;
    hasShownAttackTip = false;
    hasShownDefendTip = false;
    isCampaignFinished = false;
    finishedCampaignLevelSelected = 13;
    isTrackingTotalPlayTime = false;
    totalTime = 0.0f;
    upgrades.clear();
    isLoaded = false;
    // The handle is dropped before the template that keeps its component alive. Saved records are
    // not touched, so a test that needs empty slots must delete them itself.
    data.Reset();
    dataTemplate.reset();
    upgradeTitles.clear();
    upgradeDescriptions.clear();
    upgradeMaxLevels.clear();
}

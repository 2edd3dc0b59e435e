/*
 * Keeps achievement texts and unlocks in two static maps, both keyed by the enum member's name.
 * Load fills the first from the built-in table and the settings asset, and the second from the
 * saved record. IsUnlocked and Unlock run Load themselves while isLoaded is false, so callers need
 * no set-up step. Unlock then goes from the game services to the map, the record and finally the
 * popup hook, and that order decides what a repeated unlock still does.
 */
#include "game/progression/AchievementsData.hpp"

#include "engine/content/Resources.hpp"
#include "engine/content/TextAsset.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/ContentValues.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/services/GameServices.hpp"
#include "game/progression/SavedRecord.hpp"
#include "game/progression/StoreCalls.hpp"
#include "game/services/GooglePlayManager.hpp"

namespace {

using Type = AchievementsData::AchievementType;

// One row carries both languages, so the choice between them is made once, when the map is built.
// Each row names its own type, so lookups by member name do not depend on the row order. A new
// enum member needs a row and a higher ACHIEVEMENT_COUNT together: too many rows do not compile,
// but too few do, and the remaining rows then have type 0 and null texts, from which no
// std::string may be built.
struct AchievementText {
    Type type;
    const char* englishTitle;
    const char* englishDescription;
    const char* chineseTitle;
    const char* chineseDescription;
};

// The built-in texts, English and Chinese, in value order.
constexpr AchievementText TEXTS[AchievementsData::ACHIEVEMENT_COUNT] = {
    {Type::FINISH_NORMAL, "Finish on Normal", "Finish the game on normal difficulty", "完成正常模式",
     "以正常难度完成游戏"},
    {Type::FINISH_HARD, "Finish on Hard", "Finish the game on hard difficulty", "完成困难模式",
     "以困难难度完成游戏"},
    {Type::FINISH_INSANE, "Finish on Insane", "Finish the game on insane difficulty", "完成疯狂模式",
     "以疯狂难度完成游戏"},
    {Type::FIRST_KILL_AS_ZAZUVEVERO, "First Kill As Zazuvevero",
     "Kill an enemy unit while controlling a Zazuvevero", "第一次作为剑士完成攻击",
     "使用剑士消灭一个敌方单位"},
    {Type::FIRST_KILL_AS_ARCHER, "First Kill As Revodare", "Kill an enemy unit while controlling a Revodare",
     "第一次作为弓箭手完成攻击", "在控制弓箭手的同时消灭一个敌方单位"},
    {Type::FIRST_KILL_AS_REVORAZO, "First Kill As Revorazo",
     "Kill an enemy unit while controlling a Revorazo", "作为长矛兵的第一次攻击",
     "在控制长矛兵的同时消灭一个敌方单位"},
    {Type::FIRST_KILL_AS_VUDARERO, "First Kill As Vudarero",
     "Kill an enemy unit while controlling a Vudarero", "作为魔法师消灭第一个敌人",
     "在控制魔法师的同时消灭一个敌方单位"},
    {Type::FIRST_KILL_AS_GIANT, "First Kill As Giant", "Kill an enemy unit while controlling a Giant",
     "作为巨人的第一击杀", "在控制巨人的同时杀死一个敌方单位"},
    {Type::DAMAGE_FROM_BEHIND, "Damage From Behind", "Damage a unit from behind", "来自背后的攻击",
     "从背后攻击一个单位"},
    {Type::THROW_A_SPEAR, "Throw A Spear", "Throw a spear while controlling the Revorazo", "扔矛",
     "控制长矛时投掷长矛"},
    {Type::SWORD_JUMP, "Sword Jump", "Perform a Zazuvevero jump attack", "剑跳", "执行一次剑士跳跃攻击"},
    {Type::DROP_OFF_GOLD, "Drop Off Gold", "Drop off full bag of gold as the Miner", "送金",
     "以矿工的身份投下满满一袋金子"},
    {Type::MAX_POPULATION, "Max Population", "Build units to reach the max population limit within the game",
     "最多人口数量", "建造单位以达到游戏中的最大人口限制"},
    {Type::EIGHT_MINERS, "Full Economy", "Build 8 miners to have a full working economy", "完整的经济",
     "建立8个矿工，使经济全面运转"},
    {Type::PHALANX, "Phalanx", "Have 8 Revorazos stand together in a formation", "方阵",
     "让8个长矛兵站成一个阵型"},
    {Type::ARCHER_CLAN, "Archer Clan", "Build 12 archers", "弓箭手家族", "建造12个弓箭手"},
    {Type::FULL_MINER, "Max Miner", "Unlock all Miner upgrades", "最强矿工", "解锁矿工所有等级"},
    {Type::FULL_REVODARE, "Max Revodare", "Unlock all Revodare upgrades", "最强弓箭手", "解锁弓箭手所有等级"},
    {Type::FULL_ZAZUVEVERO, "Max Zazuvevero", "Unlock all Zazuvevero upgrades", "最强剑术",
     "解锁剑术所有等级"},
    {Type::FULL_REVORAZO, "Max Revorazo", "Unlock all Revorazo upgrades", "最强长矛兵", "解锁长矛所有等级"},
    {Type::FULL_VUDARERO, "Max Vudarero", "Unlock all Vudarero upgrades", "最强巫术", "解锁巫术所有等级"},
    {Type::FULL_STATUE, "Max Statue", "Unlock all Statue upgrades", "最强方阵", "解锁方阵所有等级"},
    {Type::FULL_GIANT, "Max Giant", "Unlock all Giant upgrades", "最强巨人", "解锁巨人所有等级"},
    {Type::DONT_NEED_NO_UPGRADES, "Don't Need No Upgrades",
     "Finish campaign without spending a single upgrade point", "无需升级", "不花费任何升级点完成战役"},
    {Type::WIN_NORMAL_CROWN, "Win Normal Crown", "Win Crown Of Duderedu on Normal Difficulty", "赢得普通王冠",
     "在普通难度下赢得皇冠"},
    {Type::WIN_HARD_CROWN, "Win Hard Crown", "Win Crown Of Duderedu on Hard Difficulty", "赢得困难王冠",
     "在困难难度下赢得皇冠"},
    {Type::WIN_INSANE_CROWN, "Win Insane Crown", "Win Crown Of Duderedu on Insane Difficulty", "赢得疯狂王冠",
     "在疯狂难度下赢得皇冠"},
    {Type::UNLOCK_ALL_AVATARS, "Unlock All Avatars", "Unlock All Avatars", "解锁所有化身s", "解锁所有化身"},
    {Type::UNLOCK_REVODARE_AVATAR, "Unlock Revodare Avatar",
     "Unlock Revodare avatar within the Crown Of Duderedu.", "解锁弓箭族化身",
     "在杜德雷杜王冠中解锁弓箭族化身."},
    {Type::UNLOCK_REVORAZO_AVATAR, "Unlock Revorazo Avatar",
     "Unlock Revorazo avatar within the Crown Of Duderedu.", "解锁长矛族化身",
     "在杜德雷杜王冠中解锁长矛族化身."},
    {Type::UNLOCK_VUDARERO_AVATAR, "Unlock Vudarero Avatar",
     "Unlock Vudarero avatar within the Crown Of Duderedu.", "解锁巫术族化身",
     "在杜德雷杜王冠中解锁巫术族化身."},
    {Type::UNLOCK_GIANT_AVATAR, "Unlock Giant Avatar", "Unlock Giant avatar within the Crown Of Duderedu.",
     "解锁巨人化身", "在杜德雷杜王冠中解锁巨人化身."},
    {Type::VUDAZIZ_ERIDO_1_DAY, "Survived 1 Night", "Survived 1 Night", "存活1晚", "存活1晚"},
    {Type::VUDAZIZ_ERIDO_5_DAY, "Survived 5 Nights", "Survived 5 Nights", "存活5晚", "存活5晚"},
    {Type::VUDAZIZ_ERIDO_10_DAY, "Survived 10 Nights", "Survived 10 Nights", "存活10晚", "存活10晚"},
    {Type::VUDAZIZ_ERIDO_20_DAY, "Survived 20 Nights", "Survived 20 Nights", "存活20晚", "存活20晚"},
    {Type::VUDAZIZ_ERIDO_KILL_100, "100 Zombies Killed", "100 Zombies Killed", "消灭100个僵尸",
     "消灭100个僵尸"},
    {Type::VUDAZIZ_ERIDO_KILL_1000, "1000 Zombies Killed", "1000 Zombies Killed", "消灭1000个僵尸",
     "消灭1000个僵尸"},
    {Type::VUDAZIZ_ERIDO_KILL_KAI_WITH_USER, "Killing the Kai", "While controlling a unit kill the Dead-Kai.",
     "消灭凯", "在操控一个单位的同时消灭凯."},
    {Type::VUDAZIZ_ERIDO_BARRICADE, "Barricade", "Construct a barricade in Vudaziz Erido mode.", "街垒",
     "在武达齐兹·埃里多模式中建造一个街垒."},
    {Type::VUDAZIZ_ERIDO_RUZURAZ_LIVES, "Ruzuraz Lives!", "Ruzuraz the Revorazo survives 10 nights.",
     "鲁祖拉兹活着!", "长矛兵鲁祖拉兹活了10个晚上."},
};

// The game-services identifiers by member name, from the settings file; a missing one is "".
engine::Json ReadIds() {
    auto asset = engine::Resources::Load<engine::TextAsset>(AchievementsData::IDS_PATH);
    if (!asset) {
        engine::Log::ErrorOnce(std::string("Missing achievement identifiers: ") + AchievementsData::IDS_PATH);
        // An empty object lets the caller go on: each identifier lookup falls back to its default,
        // and the titles and descriptions are still built.
        return engine::Json::object();
    }
    std::string error;
    auto parsed = engine::json::Parse(asset->text(), &error);
    // A failed parse and a parsed file without the member both end as a null pointer here, so one
    // check below covers them.
    const engine::Json* ids = parsed ? engine::values::Member(*parsed, "googlePlayIds") : nullptr;
    if (!ids || !ids->is_object()) {
        engine::Log::ErrorOnce(std::string(AchievementsData::IDS_PATH) + ": no \"googlePlayIds\" object " +
                               error);
        return engine::Json::object();
    }
    // Returned as a copy, because ids points into parsed, which is destroyed when this function
    // ends.
    return *ids;
}

// Wrapped in a function so that the services are looked up at each unlock and not once during
// static initialisation.
engine::IGameServices* PlatformGameServices() { return GooglePlayManager::GameServices(); }

}  // namespace

OrderedMap<std::string, AchievementsData::Achievement> AchievementsData::achievements;
OrderedMap<std::string, bool> AchievementsData::achievementsUnlocked;
bool AchievementsData::isLoaded = false;
// Unlock also accepts null here and then treats the game services as not available.
engine::IGameServices* (*AchievementsData::gameServices)() = &PlatformGameServices;

ENGINE_STATIC_RESET("game.AchievementsData", [] { AchievementsData::ResetForTests(); });

AchievementsData::Achievement::Achievement(AchievementType type, std::string name, std::string description,
                                           std::string googlePlayId)
    : type(type),
      name(std::move(name)),
      description(std::move(description)),
      googlePlayId(std::move(googlePlayId)) {}

// The result is the key in both maps, in the saved record and in the identifiers file. Renaming an
// enum member therefore cuts it off from unlocks already saved: a stored "PHALANX" would no longer
// be found under the new name.
std::string AchievementsData::NameOf(AchievementType achievement) {
    return engine::EnumToString(achievement);
}

// Every language whose name does not contain "Chinese" gets the English texts. The choice is fixed
// when this runs: once isLoaded is true, Load returns early, so a later language change shows only
// after another call of this method. Running it again sets the same keys anew, which is why the
// map is not cleared first.
void AchievementsData::InitAchievementDescriptions() {
    const bool chinese = engine::Localization::currentLanguage().find("Chinese") != std::string::npos;
    const engine::Json ids = ReadIds();
    for (const AchievementText& text : TEXTS) {
        std::string member = NameOf(text.type);
        std::string id = engine::json::ReadString(ids, member, "");
        achievements.set(member,
                         Achievement(text.type, chinese ? text.chineseTitle : text.englishTitle,
                                     chinese ? text.chineseDescription : text.englishDescription, id));
    }
}

// The texts are built before the record is read, so they exist even when there is no record. On a
// first start, Unlock calls this, finds no record, adds its member and saves; the next call finds
// that record, reads it back and sets isLoaded.
void AchievementsData::Load() {
    if (isLoaded) return;
    InitAchievementDescriptions();
    SavedRecord::Result record = SavedRecord::Read(SAVE_KEY);
    // Without a record the store is not loaded yet: each call builds the table again, in the
    // language of the moment, until the first unlock is saved.
    if (record.status == SavedRecord::Result::Status::ABSENT) return;
    if (record.ok()) {
        engine::Log::Info(engine::PlayerPrefs::GetString(SAVE_KEY));
        auto unlocked = record.value.find("achievementsUnlocked");
        if (unlocked != record.value.end() && unlocked->is_object()) {
            // Cleared only once a usable object has been found, so that the record alone decides
            // the set and nothing from memory mixes with it.
            achievementsUnlocked.clear();
            for (auto it = unlocked->begin(); it != unlocked->end(); ++it) {
                // One bad entry costs only itself; the others still load. Since Save writes the
                // map, a skipped entry is gone from the record after the next unlock.
                if (!it.value().is_boolean()) {
                    engine::Log::Warning("Achievements record: " + it.key() + " is not true or false");
                    continue;
                }
                achievementsUnlocked.set(it.key(), it.value().get<bool>());
            }
        }
    }
    // An unreadable record was kept aside: go on with nothing unlocked, and let the next unlock
    // write a fresh one.
    isLoaded = true;
}

// Both the entry and its value count, because a record may hold false for a member. A name that
// matches no member gives false without a log line.
bool AchievementsData::IsUnlocked(std::string_view achievement) {
    if (!isLoaded) Load();
    auto found = achievementsUnlocked.find(achievement);
    return found != achievementsUnlocked.end() && found->second;
}

void AchievementsData::Unlock(AchievementType achievement) {
    if (!isLoaded) Load();
    const std::string member = NameOf(achievement);

    engine::IGameServices* services = gameServices ? gameServices() : nullptr;
    // True means that a report is sent below, not that it succeeds: the callback only logs the
    // outcome. The same flag later holds back the in-game popup.
    const bool reported = services && services->IsActive() && services->IsAuthenticated();
    if (reported) {
        // Sent on every call, also for achievements unlocked long ago.
        auto found = achievements.find(member);
        std::string id = found != achievements.end() ? found->second.googlePlayId : "";
        services->ReportProgress(id, 100.0, [](bool success) {
            engine::Log::Info(std::string("Social Platform Unlock: ") + (success ? "True" : "False"));
        });
    }

    // Placed after the report, so that a repeated unlock is still reported but neither writes the
    // record nor queues a second popup.
    if (achievementsUnlocked.contains(member)) return;
    achievementsUnlocked.set(member, true);
    engine::Log::Info("Unlock: " + member);
    Save();
    // Runs after Save, so the record already holds the unlock when the hook is called. The hook
    // may be unset, and the popup is then skipped.
    if (!reported && StoreCalls::addShowAchievement) StoreCalls::addShowAchievement(member);
}

// Writes the whole set each time, not just the change, so the map must have been loaded first or
// earlier unlocks would be lost. The nesting under "achievementsUnlocked" has to match what Load
// looks for.
void AchievementsData::Save() {
    engine::Json unlocked = engine::Json::object();
    for (const auto& [member, value] : achievementsUnlocked) unlocked[member] = value;
    engine::Json record = engine::Json::object();
    record["achievementsUnlocked"] = std::move(unlocked);
    engine::PlayerPrefs::SetString(SAVE_KEY, engine::json::Dump(record));
    engine::PlayerPrefs::Save();
}

void AchievementsData::SyncWithGooglePlay() {
    if (!isLoaded) Load();
}

// Leaves the saved record alone, so the next query reads it again. The services hook is restored
// too, so that a replacement set by one test does not reach the next.
void AchievementsData::ResetForTests() {
    achievements.clear();
    achievementsUnlocked.clear();
    isLoaded = false;
    gameServices = &PlatformGameServices;
}

/*
 * Answers advert readiness with a constant and assigns the install to an advert test group. The
 * group is drawn on the first IsInAdTestGroup call and kept in PlayerPrefs; hasInit only stops
 * Init from repeating its second log line.
 */
#include "game/services/AdvertisementManager.hpp"

#include <string>

#include "engine/core/Core.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/PlayerPrefs.hpp"

bool AdvertisementManager::hasInit = false;

ENGINE_STATIC_RESET("game.AdvertisementManager", [] { AdvertisementManager::ResetForTests(); });

bool AdvertisementManager::IsReady(std::string_view) { return true; }

void AdvertisementManager::Init() {
    engine::Log::Info("Attempt to init ads");
    if (hasInit) return;
    engine::Log::Info("Platform not supported");
    hasInit = true;
}

bool ABTestGroup::IsInAdTestGroup() {
    if (!engine::PlayerPrefs::HasKey(KEY)) {
        const float value = engine::Random::NextFloat();
        // The comparison is strict: a draw of 0.05 joins the group, a draw equal to
        // TEST_GROUP_SHARE does not.
        const bool inGroup = value < TEST_GROUP_SHARE;
        engine::Log::Info("Random value: " + std::to_string(value));
        // The group that is stored (a tenth of installs).
        engine::Log::Info(std::string("Is in test group: ") + (inGroup ? "True" : "False"));
        // Storing 0 matters as much as storing 1, since the key's presence is what prevents a
        // second draw.
        engine::PlayerPrefs::SetInt(KEY, inGroup ? 1 : 0);
        engine::PlayerPrefs::Save();
    }
    return engine::PlayerPrefs::GetInt(KEY, 0) == 1;
}

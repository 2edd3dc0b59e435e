/*
 * Puts a level button on the places of the map and stores the pick in CampaignData. Start copies
 * the template button once per child of mapPoints, and the listener on a copy calls SelectLevel
 * with that child's index.
 */
#include "game/frontend/CampaignFinishedMap.hpp"

#include <algorithm>

#include "engine/content/Instantiate.hpp"
#include "engine/ui/Button.hpp"
#include "game/frontend/MapTrail.hpp"
#include "game/progression/CampaignData.hpp"

ENGINE_REGISTER(CampaignFinishedMap);

void CampaignFinishedMap::Reflect(engine::Reflector<CampaignFinishedMap>& r) {
    r.field("buttonPrefab", &CampaignFinishedMap::buttonPrefab);
    r.field("mapPoints", &CampaignFinishedMap::mapPoints);
    r.field("flag", &CampaignFinishedMap::flag);
    r.method("SelectLevel", &CampaignFinishedMap::SelectLevel);
}

void CampaignFinishedMap::Start() {
    if (!CampaignData::isCampaignFinished) {
        gameObject()->SetActive(false);
        return;
    }
    engine::GameObject* prefab = buttonPrefab.Get();
    engine::GameObject* points = mapPoints.Get();
    if (!prefab || !points) return;
    const std::vector<engine::Transform*> places = points->transform()->Children();
    for (std::size_t i = 0; i < places.size(); ++i) {
        engine::GameObject* copy = engine::Instantiate(prefab, prefab->transform()->parent());
        copy->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
        copy->transform()->SetPosition(places[i]->position());
        if (engine::Button* button = copy->GetComponent<engine::Button>()) {
            // The listener holds a handle instead of a raw pointer, so a click after the picker is
            // gone does nothing.
            engine::Handle<CampaignFinishedMap> self(this);
            const int index = static_cast<int>(i);
            button->onClick.AddListener([self, index] {
                if (CampaignFinishedMap* picker = self.Get()) picker->SelectLevel(index);
            });
        }
    }
    // Hidden after the loop, so the copies are taken before the template goes inactive.
    prefab->SetActive(false);
}

void CampaignFinishedMap::SelectLevel(int levelIndex) {
    // The order of the children decides the level: indices 0 and 1 both give 1, index 2 gives 2,
    // and anything above LAST_LEVEL gives LAST_LEVEL.
    CampaignData::finishedCampaignLevelSelected = std::clamp(levelIndex, 1, MapTrail::LAST_LEVEL);
}

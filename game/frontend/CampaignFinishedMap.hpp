#pragma once
// Once the campaign is finished every place of the map carries a button that picks its level for
// a replay (the start place picks level 1); before that the picker hides itself.

#include "engine/core/Core.hpp"

class CampaignFinishedMap : public engine::Behaviour {
    ENGINE_TYPE(CampaignFinishedMap, engine::Behaviour)

public:
    engine::Handle<engine::GameObject> buttonPrefab;  // a button in the scene, used as template
    engine::Handle<engine::GameObject> mapPoints;
    engine::Handle<engine::GameObject> flag;

    // Kept in memory; written with the campaign store's next save.
    void SelectLevel(int levelIndex);

    static void Reflect(engine::Reflector<CampaignFinishedMap>& r);

protected:
    void Start() override;
};

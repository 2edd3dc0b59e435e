#pragma once
// The "chest awarded" popup. Chests awarded together are shown one after another: one popup shows
// while the rest wait in chestsInQueue, and each popup removes itself once the first state of its
// animator has played to its end. Its button leads to the loot-box screen.

#include "engine/core/Core.hpp"

class AwardedChestPopup : public engine::Behaviour {
    ENGINE_TYPE(AwardedChestPopup, engine::Behaviour)

public:
    static constexpr const char* TEMPLATE_PATH = "Awardedchest";

    static int chestsInQueue;  // chests waiting for their popup

    // Shows a popup for one chest, or queues it while one shows (`wasQueued`: this is a queued one
    // coming up, shown whatever is on screen).
    static void AwardedChest(bool wasQueued);
    // Button: the loot-box screen.
    void OpenChests();

    static void ResetForTests();

    static void Reflect(engine::Reflector<AwardedChestPopup>& r);

protected:
    void Update() override;
};

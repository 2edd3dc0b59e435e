/*
 * Spawns a popup from a template for an awarded chest. AwardedChest either spawns at once or
 * raises chestsInQueue; Update of the popup on screen watches its animator and, when that has
 * played out, brings up the next waiting chest before destroying its own object.
 */
#include "game/frontend/AwardedChestPopup.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/StaticReset.hpp"
#include "game/frontend/OpenLootBoxScreen.hpp"

ENGINE_REGISTER(AwardedChestPopup);

int AwardedChestPopup::chestsInQueue = 0;

ENGINE_STATIC_RESET("game.AwardedChestPopup", [] { AwardedChestPopup::ResetForTests(); });

void AwardedChestPopup::Reflect(engine::Reflector<AwardedChestPopup>& r) {
    r.method("OpenChests", &AwardedChestPopup::OpenChests);
}

void AwardedChestPopup::AwardedChest(bool wasQueued) {
    engine::Log::Info("Award chest");
    if (!wasQueued && engine::GameObject::FindObjectOfType<AwardedChestPopup>()) {
        ++chestsInQueue;
        return;
    }
    if (std::shared_ptr<engine::Template> popup = engine::Resources::Load(TEMPLATE_PATH))
        engine::Instantiate(popup);
}

void AwardedChestPopup::OpenChests() { OpenLootBoxScreen::Show(true); }

void AwardedChestPopup::Update() {
    engine::Animator* animator = GetComponentInChildren<engine::Animator>();
    if (!animator) return;
    // A value of 1.0 is one full pass of the state, so 0.5 still returns here.
    if (animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1.0f) return;
    // Played out: the next waiting chest comes up, and this one goes.
    SetEnabled(false);
    if (chestsInQueue > 0) {
        --chestsInQueue;
        // This popup still exists here, so passing false could find it and put the chest back in
        // the queue.
        AwardedChest(true);
    }
    engine::Object::Destroy(gameObject());
}

void AwardedChestPopup::ResetForTests() { chestsInQueue = 0; }

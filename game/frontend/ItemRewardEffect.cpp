/*
 * Flies a single item's picture to its target, using the flight that the gem icons share. Show
 * creates the object and calls Init, which picks the landing point, sets the picture and launches
 * the flight. Update then waits out the delay, moves the image and removes the object on landing.
 * hasInit is true only between a successful Init and the landing, and Update does nothing outside
 * that span.
 */
#include "game/frontend/ItemRewardEffect.hpp"

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/ContentValues.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "game/battle/SoundManager.hpp"

ENGINE_REGISTER(ItemRewardEffect);

std::function<engine::GameObject*(ShopData::Item)> ItemRewardEffect::findItemShopCard;

ENGINE_STATIC_RESET("game.ItemRewardEffect", [] { ItemRewardEffect::ResetForTests(); });

namespace {

std::string PointText(engine::Vector3 p) {
    using engine::values::ShortestFloatText;
    return "(" + ShortestFloatText(p.x) + ", " + ShortestFloatText(p.y) + ", " + ShortestFloatText(p.z) + ")";
}

}  // namespace

void ItemRewardEffect::Reflect(engine::Reflector<ItemRewardEffect>&) {}

ItemRewardEffect* ItemRewardEffect::Show(ShopData::Item forItem, float delay, bool forItemBuy) {
    std::shared_ptr<engine::Template> effectTemplate = engine::Resources::Load(TEMPLATE_PATH);
    if (!effectTemplate) return nullptr;  // logged by Resources
    engine::GameObject* object = engine::Instantiate(effectTemplate);
    auto* effect = object->GetComponent<ItemRewardEffect>();
    if (!effect) {
        engine::Log::ErrorOnce(std::string("Template ") + TEMPLATE_PATH + " has no ItemRewardEffect");
        engine::Object::Destroy(object);
        return nullptr;
    }
    effect->Init(forItem, delay, forItemBuy);
    return effect;
}

engine::Image* ItemRewardEffect::IconImage() const { return GetComponentInChildren<engine::Image>(true); }

void ItemRewardEffect::Init(ShopData::Item forItem, float delay, bool forItemBuy) {
    item = forItem;
    isForItemBuy = forItemBuy;
    engine::Log::Info("Init item");

    // Into the item's card while the item shop shows one, else to the gem counter's pad.
    engine::GameObject* card = findItemShopCard ? findItemShopCard(item) : nullptr;
    if (findItemShopCard && !card) engine::Log::Info(engine::EnumToString(item) + " False");
    engine::GameObject* target =
        card ? card : engine::GameObject::FindWithTag(GemRewardEffect::LANDING_PAD_TAG);
    // The landing point is taken once, here; a card that moves or scrolls during the flight is not
    // followed.
    itemsLandingPad = target ? GemRewardEffect::ScreenPointOf(target) : engine::Vector3{};
    engine::Log::Info(PointText(itemsLandingPad));

    engine::Image* image = IconImage();
    if (!image) {
        engine::Log::ErrorOnce(std::string(TEMPLATE_PATH) + " has no image for the item's picture");
        // hasInit is still false at this point, so Update leaves the object alone until it is
        // gone.
        engine::Object::Destroy(gameObject());
        return;
    }
    // An item without a data row keeps the picture that the template's image came with.
    if (const ShopData::ItemData* row = ShopData::GetItemData(item)) image->sprite = row->image;
    flight.Launch(image->transform()->position(), 5.0f, 4.0f);
    flight.delay = delay;
    image->transform()->SetPosition(flight.startPosition);
    image->SetEnabled(false);
    hasInit = true;
}

void ItemRewardEffect::Update() {
    if (!hasInit) return;
    const float dt = engine::Time::unscaledDeltaTime();
    if (dt > RewardIconFlight::MAX_FRAME_SECONDS) return;
    engine::Image* image = IconImage();
    if (!image) return;
    // Zero counts as waiting, so an effect with no delay still passes through here once, which is
    // where its hidden image gets switched on. The flight itself begins on the following frame.
    if (flight.delay >= 0.0f) {
        flight.delay -= dt;
        if (flight.delay < 0.0f) image->SetEnabled(true);
        return;
    }
    // Doubling the flight time speeds up both legs, so the 1.1 s burst plays in 0.55 s; the delay
    // before it keeps its normal length.
    flight.t += isForItemBuy ? 2.0f * dt : dt;
    const engine::Vector3 position = flight.PositionAt(itemsLandingPad);
    engine::Transform* icon = image->transform();
    // It is the image that moves, not the effect's own object, and it keeps its depth.
    icon->SetPosition({position.x, position.y, icon->position().z});
    if (!RewardIconFlight::HasArrived(position, itemsLandingPad)) return;
    SoundManager::PlayRandomSound("GemDestroy", icon->position(), 1.0f, false, 200,
                                  SoundManager::MIXER_GROUP::DUCK1);
    hasInit = false;
    engine::Object::Destroy(gameObject());
}

void ItemRewardEffect::ResetForTests() { findItemShopCard = nullptr; }

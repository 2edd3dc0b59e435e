#pragma once
// A gem pack card of the gem shop. It hides itself while no store runs (always, in this edition,
// outside the developer build) or the store has no such product; otherwise it shows the store's
// price and the pack's gems. Its button plays the rewarded advert "box_mfzs" and grants the pack.

#include <memory>
#include <string>

#include "engine/core/Core.hpp"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

class PurchaseGemsCard : public engine::Behaviour {
    ENGINE_TYPE(PurchaseGemsCard, engine::Behaviour)

public:
    static constexpr const char* AD_POSITION = "box_mfzs";

    engine::Handle<engine::Text> price;
    engine::Handle<engine::Text> transactionName;
    engine::Handle<engine::Text> gemsRewardText;
    engine::Handle<engine::GameObject> gemStore;  // closed once the pack is granted
    std::shared_ptr<engine::Sprite> itemSprite;
    engine::Handle<engine::Image> ItemImage;
    std::string sku;
    std::string title;  // a localisation term

    // The card's button.
    void Purchase();

    static void Reflect(engine::Reflector<PurchaseGemsCard>& r);

protected:
    void Start() override;
};

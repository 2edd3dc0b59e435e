#pragma once
// An item fly-in: one battle item's icon bursts out and flies into its card in the open item shop,
// else into the object tagged "gemsLandingPad". Screen points on unscaled time, like the gem
// fly-ins (GemRewardEffect.hpp); one effect per item, from the template "Effects/ItemRewardEffect",
// which carries an overlay canvas and the icon's image.

#include <functional>

#include "engine/core/Core.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/progression/ShopData.hpp"

namespace engine {
class Image;
}

class ItemRewardEffect : public engine::Behaviour {
    ENGINE_TYPE(ItemRewardEffect, engine::Behaviour)

public:
    static constexpr const char* TEMPLATE_PATH = "Effects/ItemRewardEffect";

    engine::Vector3 itemsLandingPad;
    bool isForItemBuy = false;  // bought in the item shop: flies twice as fast
    ShopData::Item item = ShopData::Item::MINER_GOLD_RUSH;
    RewardIconFlight flight;

    // While the item shop is open: the card an item flies to, or null when it has none.
    static std::function<engine::GameObject*(ShopData::Item)> findItemShopCard;

    // Creates the effect from its template and starts it; null (logged) without the template.
    static ItemRewardEffect* Show(ShopData::Item item, float delay, bool isForItemBuy);

    void Init(ShopData::Item item, float delay, bool isForItemBuy);

    static void ResetForTests();

    static void Reflect(engine::Reflector<ItemRewardEffect>& r);

protected:
    void Update() override;

private:
    engine::Image* IconImage() const;
    bool hasInit = false;
};

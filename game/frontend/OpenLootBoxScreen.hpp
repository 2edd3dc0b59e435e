#pragma once
// The loot-box screen, in a plain first form: a panel over the current scene that shows an opened
// box's rewards as four cards and gives each one as it is shown (an owned skin turns into its gem
// cost, with a fly-in from its card and an "already owned" label). Its buttons open the next held
// box, collect waiting star chests and close it. The chest's opening show (the chest skeleton, the
// cards' reveal, skin previews on skeletons) comes with the shop's chest screens.

#include <optional>

#include "engine/core/Core.hpp"
#include "game/progression/LootBoxData.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

// One shown reward.
class ChestItemCard : public engine::Behaviour {
    ENGINE_TYPE(ChestItemCard, engine::Behaviour)

public:
    engine::Handle<engine::Image> mainImage;  // the item's picture, the skin's unit, or the gem
    engine::Handle<engine::Text> amount;      // the item's count, or the skin's title
    engine::Handle<engine::Text> gemAmount;
    engine::Handle<engine::GameObject> skinOrItemPanel;
    engine::Handle<engine::GameObject> gemPanel;
    engine::Handle<engine::GameObject> alreadyOwnedText;
    int index = 0;  // the card's place, 0 to 3
    std::optional<LootBoxData::LootBoxItem> item;

    // Shows the reward and gives it at once.
    void Init(const LootBoxData::LootBoxItem& reward, int index);

    static void Reflect(engine::Reflector<ChestItemCard>& r);
};

class OpenLootBoxScreen : public engine::Behaviour {
    ENGINE_TYPE(OpenLootBoxScreen, engine::Behaviour)

public:
    static constexpr const char* TEMPLATE_PATH = "OpenLootBox";

    std::optional<LootBoxData::LootBox> lootBox;  // the box being shown
    engine::Handle<engine::Button> openNext;
    engine::Handle<engine::Button> collectStarChests;
    engine::Handle<engine::GameObject> items;  // parent of the cards
    engine::Handle<engine::Text> inventoryCount;
    engine::Handle<engine::Text> starChestsCount;
    engine::Handle<engine::GameObject> openMenu;  // the cards' view, hidden until a box is opened

    // Shows an opened box (the loot-box store has consumed it already) and gives its rewards.
    static void OpenLootBox(const LootBoxData::LootBox& lootBox);
    // Logs "Show" and shows the screen, unless one shows already (the argument is not used).
    static void Show(bool openBox);
    static bool IsShowing();
    static OpenLootBoxScreen* Find();

    // Buttons.
    void OpenLootBox();  // the next held box
    void CollectStarChests();
    void Close();

    static void Reflect(engine::Reflector<OpenLootBoxScreen>& r);

protected:
    void OnEnable() override;
    void Update() override;

private:
    static OpenLootBoxScreen* FindOrCreate();
};

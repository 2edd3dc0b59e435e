/*
 * Exercises the loot-box screen by filling the shop inventory, skin data or saved chest count,
 * opening a box and comparing the visible cards, labels and buttons with the data behind them.
 * Boxes are opened through LootBoxData, directly on the screen with a hand-made box, or by
 * pressing its buttons. The tests read rewards back from static ShopData state, and their gem
 * totals count up from zero. Where a test checks a count label or a button's visibility, it first
 * steps a frame.
 */
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/frontend/OpenLootBoxScreen.hpp"
#include "game/progression/LootBoxData.hpp"
#include "game/progression/SkinData.hpp"
#include "tests/game/frontend/RewardsFixture.hpp"

using Item = ShopData::Item;
using LootBoxItem = LootBoxData::LootBoxItem;
using LootType = LootBoxItem::LootType;

namespace {

class OpenLootBoxScreenTest : public rewardstest::RewardsFixture {
protected:
    // Throws when there is no screen, because the fatal gtest assertions need a void function and
    // this one returns a reference.
    static OpenLootBoxScreen& Screen() {
        OpenLootBoxScreen* screen = OpenLootBoxScreen::Find();
        if (!screen) throw std::runtime_error("no loot-box screen");
        return *screen;
    }
    // Filters on activeInHierarchy, so a card hidden by itself or through a parent is left out.
    // The tests match the result by index against the box rows, so the order of All matters.
    static std::vector<ChestItemCard*> ShownCards() {
        std::vector<ChestItemCard*> shown;
        for (ChestItemCard* card : All<ChestItemCard>())
            if (card->gameObject()->activeInHierarchy()) shown.push_back(card);
        return shown;
    }
};

TEST_F(OpenLootBoxScreenTest, OpeningABoxShowsAndGivesEachRewardOnce) {
    ShopData::GiveItem(Item::BASIC_LOOT_BOX, 1, false);
    ASSERT_TRUE(LootBoxData::OpenLootBox());
    const LootBoxData::LootBox& box = *Screen().lootBox;
    ASSERT_EQ(box.items.size(), 4u);

    int gems = 0;
    std::map<Item, int> items;
    // Gem rows add up by amount, while item rows count one each. Two rows of the same item
    // therefore expect 2 in the inventory.
    for (const LootBoxItem& row : box.items) {
        if (row.lootType == LootType::GEM) gems += row.amount;
        if (row.lootType == LootType::ITEM) items[row.itemType] += 1;
    }
    EXPECT_EQ(ShopData::gems, gems);
    for (const auto& [item, count] : items) EXPECT_EQ(ShopData::GetNumberOfItemInInventory(item), count);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::BASIC_LOOT_BOX), 0);

    std::vector<ChestItemCard*> cards = ShownCards();
    ASSERT_EQ(cards.size(), 4u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        // Fatal, because the next line dereferences the item.
        ASSERT_TRUE(cards[i]->item);
        EXPECT_EQ(cards[i]->item->ToString(), box.items[i].ToString());
        EXPECT_EQ(cards[i]->index, static_cast<int>(i));
        const bool isGem = box.items[i].lootType == LootType::GEM;
        EXPECT_EQ(cards[i]->gemPanel->activeSelf(), isGem);
        EXPECT_EQ(cards[i]->skinOrItemPanel->activeSelf(), !isGem);
        if (isGem) {
            EXPECT_EQ(cards[i]->gemAmount->text, std::to_string(box.items[i].amount));
        }
    }

    // Frames later nothing more is given.
    StepFrames(30);
    EXPECT_EQ(ShopData::gems, gems);
}

TEST_F(OpenLootBoxScreenTest, AnOwnedSkinTurnsIntoItsPriceWithTheLabelAndAFlyInFromItsCard) {
    SkinData::Load();
    auto skin = std::make_shared<Vornhal::Skin>();
    skin->SetIdentity("GoldenMiner");
    skin->unit = Vornhal::Skin::SkinableUnit::MINER;
    skin->cost = 300;
    SkinData::skinsForUnit[skin->unit].push_back(skin);
    // Ownership is recorded by name, so this string has to equal the identity given to the skin
    // above.
    SkinData::purchasedSkins[Unit::Type::MINER].push_back("GoldenMiner");

    LootBoxData::LootBox box;
    box.items = {LootBoxItem(LootType::GEM, 20, 150), LootBoxItem(LootType::SKIN, 1, 10, skin)};
    OpenLootBoxScreen::OpenLootBox(box);

    // 20 from the gem row plus the owned skin's cost of 300.
    EXPECT_EQ(ShopData::gems, 320);
    std::vector<ChestItemCard*> cards = ShownCards();
    ASSERT_EQ(cards.size(), 2u);  // the other two cards are hidden
    ChestItemCard& owned = *cards[1];
    EXPECT_TRUE(owned.alreadyOwnedText->activeSelf());
    EXPECT_TRUE(owned.gemPanel->activeSelf());
    EXPECT_EQ(owned.gemAmount->text, "300");
    EXPECT_FLOAT_EQ(owned.skinOrItemPanel->GetComponent<engine::CanvasGroup>()->alpha, 0.7f);
    auto flyIns = All<GemRewardEffect>();
    // The plain gem row starts no fly-in, so the single effect must belong to the skin card.
    ASSERT_EQ(flyIns.size(), 1u);
    EXPECT_EQ(flyIns[0]->origin.Get(), owned.gameObject());
}

TEST_F(OpenLootBoxScreenTest, TheButtonsFollowWhatThePlayerHolds) {
    ShopData::GiveItem(Item::BASIC_LOOT_BOX, 2, false);
    LootBoxData::Load();
    LootBoxData::lootBoxSaveData.lootBoxesToCollect = 1;
    OpenLootBoxScreen::Show(true);
    StepFrames(1);
    OpenLootBoxScreen& screen = Screen();
    EXPECT_FALSE(screen.openMenu->activeSelf());
    EXPECT_TRUE(screen.openNext->gameObject()->activeSelf());
    EXPECT_EQ(screen.inventoryCount->text, "2");
    EXPECT_TRUE(screen.collectStarChests->gameObject()->activeSelf());
    EXPECT_EQ(screen.starChestsCount->text, "1 x");

    screen.openNext->Press();
    // Checked without stepping a frame: the press itself brings up the menu, while the count label
    // is read a frame later.
    EXPECT_TRUE(screen.openMenu->activeSelf());
    StepFrames(1);
    EXPECT_EQ(screen.inventoryCount->text, "1");
    screen.openNext->Press();
    StepFrames(1);
    EXPECT_FALSE(screen.openNext->gameObject()->activeSelf());  // the last box is open
    EXPECT_EQ(All<OpenLootBoxScreen>().size(), 1u);             // the same screen all along

    screen.collectStarChests->Press();
    StepFrames(1);
    EXPECT_FALSE(screen.collectStarChests->gameObject()->activeSelf());
    EXPECT_TRUE(screen.openNext->gameObject()->activeSelf());
    // Both starting boxes are used up by now, so this one is the collected star chest, and it
    // brings the open-next button back.
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::BASIC_LOOT_BOX), 1);

    screen.Close();
    StepFrames(1);
    EXPECT_FALSE(OpenLootBoxScreen::IsShowing());
}

}  // namespace

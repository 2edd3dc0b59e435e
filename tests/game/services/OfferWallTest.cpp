/*
 * Deals offers onto the cards of an OfferWall and turns them over, with each random choice
 * scripted so the outcome is exact. The fixture cuts the shop template to one item offer and one
 * gem offer, builds a wall, and steps a frame, in which the wall deals. An item offer goes to each
 * of the first three cards, then one card picked from the whole wall gets the gem offer, replacing
 * an item offer if it had one. The last test repeats this on the shipped content, where button
 * presses stand in for direct calls.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/OfferCard.hpp"
#include "game/services/OfferWall.hpp"
#include "tests/support/TestSupport.hpp"

using Item = ShopData::Item;
using OfferType = ShopData::OfferType;

namespace {

class OfferWallTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        ShopData* data = ShopData::GetData();
        ASSERT_NE(data, nullptr) << "the ShopData template";
        // One offer per list: every weighted draw lands on it, so only the card pick is left to chance.
        ShopData::ItemOffer items;
        items.type = OfferType::ITEMS;
        items.num = 2;
        items.chanceMultiplier = 1;
        items.item = Item::REVODARE_RAIN;
        data->itemOffers = {items};
        ShopData::Offer gems;
        gems.type = OfferType::GEMS;
        gems.num = 3;
        gems.chanceMultiplier = 1;
        data->gemOffers = {gems};
        // A picture that belongs to no offer, so a test can tell whether Reveal replaced it or
        // left it alone.
        placeholder = engine::Sprite::Create(engine::Texture::CreateSolid(2, 2, {9, 9, 9, 255}));
    }

    // Fills in the fields that content would normally set. The back is the face-down view
    // (preReveal) and the front is the revealed one (postReveal).
    OfferCard* MakeCard(const std::string& name) {
        engine::GameObject* object = engine::GameObject::CreateUI(name);
        OfferCard* card = object->AddComponent<OfferCard>();
        engine::GameObject* front = engine::GameObject::CreateUI(name + "/Front");
        engine::GameObject* back = engine::GameObject::CreateUI(name + "/Back");
        card->preReveal = back;
        card->postReveal = front;
        card->description = engine::GameObject::CreateUI(name + "/Text")->AddComponent<engine::Text>();
        card->itemPreview = engine::GameObject::CreateUI(name + "/Image")->AddComponent<engine::Image>();
        card->itemPreview->sprite = placeholder;
        return card;
    }

    // A wall of `count` cards, dealt with the card pick drawn from `pick` (a value in [0, 1]).
    OfferWall* MakeWall(int count, float pick) {
        engine::GameObject* object = engine::GameObject::CreateUI("OfferWall");
        OfferWall* wall = object->AddComponent<OfferWall>();
        panel = engine::GameObject::CreateUI("OfferPanel");
        wall->offerPanel = panel;
        // Tests call this in a loop, so the cards of the previous wall are dropped to keep the
        // indices in step with the new one.
        cards.clear();
        for (int i = 0; i < count; ++i) {
            cards.push_back(MakeCard("Card" + std::to_string(i)));
            wall->offerCards.push_back(cards.back());
        }
        // The item draws of the dealt cards, the pick, then the gem draw.
        std::vector<float> draws(static_cast<std::size_t>(std::min(count, 3)), 0.0f);
        draws.push_back(pick);
        draws.push_back(0.0f);
        // The script must be in place before the step, because the wall deals when it starts.
        engine::Random::Script(draws);
        Step();
        return wall;
    }

    // Names the alternative held by the card's variant, so that a whole deal can be compared as a
    // list of words; "none" is a card without an offer.
    static std::string Kind(const OfferCard& card) {
        if (std::holds_alternative<ShopData::ItemOffer>(card.offer)) return "items";
        if (std::holds_alternative<ShopData::Offer>(card.offer)) return "gems";
        return "none";
    }

    std::shared_ptr<engine::Sprite> placeholder;
    engine::GameObject* panel = nullptr;
    std::vector<OfferCard*> cards;
};

TEST_F(OfferWallTest, TheFirstThreeCardsGetItemOffersAndOneRandomCardTheGemOffer) {
    struct Case {
        int count;
        float pick;
        std::vector<std::string> kinds;
    };
    // The gem card is the whole part of pick times count: 0.8 * 4 = 3.2 gives card 3, 0.3 * 4 =
    // 1.2 gives card 1, and 0.9 * 5 = 4.5 gives card 4. Cards from index 3 on stay empty unless
    // the pick lands on them.
    const Case cases[] = {
        {4, 0.8f, {"items", "items", "items", "gems"}},         {4, 0.3f, {"items", "gems", "items", "none"}},
        {4, 0.0f, {"gems", "items", "items", "none"}},          {3, 0.9f, {"items", "items", "gems"}},
        {5, 0.9f, {"items", "items", "items", "none", "gems"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " cards, pick " << c.pick);
        MakeWall(c.count, c.pick);
        std::vector<std::string> kinds;
        for (OfferCard* card : cards) kinds.push_back(Kind(*card));
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_FALSE(panel->activeSelf());
        for (OfferCard* card : cards) {
            EXPECT_TRUE(card->preReveal->activeSelf()) << "face down";
            EXPECT_FALSE(card->postReveal->activeSelf());
        }
        // Nothing left over means that the deal made as many draws as scripted; an extra or
        // missing draw would shift the later choices.
        EXPECT_EQ(engine::Random::scriptedRemaining(), 0u);
    }
}

TEST_F(OfferWallTest, FewerThanThreeCardsUseTheCardsThereAreAndLogTheContentError) {
    struct Case {
        int count;
        float pick;
        std::vector<std::string> kinds;
    };
    // The pick works on the real count: 0.9 * 2 = 1.8 gives card 1, and a single card always ends
    // with the gem offer. An empty wall deals nothing but still logs the error.
    const Case cases[] = {
        {2, 0.9f, {"items", "gems"}},
        {1, 0.5f, {"gems"}},
        {0, 0.5f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " cards");
        log->Clear();
        // The error is logged once and then held back, so this reset lets each case see its own
        // message.
        engine::Log::ResetOnceForTests();
        MakeWall(c.count, c.pick);
        std::vector<std::string> kinds;
        for (OfferCard* card : cards) kinds.push_back(Kind(*card));
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error,
                                  "has " + std::to_string(c.count) + " offer cards; it needs at least 3"));
        // A case may leave scripted values undrawn, and they would otherwise feed the next wall.
        engine::Random::ClearScript();
    }
}

TEST_F(OfferWallTest, RevealingShowsTheAmountAndAnItemOffersPicture) {
    MakeWall(4, 0.3f);  // card 1 holds the gem offer, card 3 nothing
    OfferCard& itemCard = *cards[0];
    itemCard.Reveal();
    EXPECT_EQ(itemCard.description->text, "2x");
    const ShopData::ItemData* row = ShopData::GetItemData(Item::REVODARE_RAIN);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(itemCard.itemPreview->sprite, row->image);
    EXPECT_FALSE(itemCard.preReveal->activeSelf());
    EXPECT_TRUE(itemCard.postReveal->activeSelf());

    OfferCard& gemCard = *cards[1];
    gemCard.Reveal();
    EXPECT_EQ(gemCard.description->text, "3x");
    EXPECT_EQ(gemCard.itemPreview->sprite, placeholder) << "a gem offer keeps the picture";
    EXPECT_TRUE(gemCard.postReveal->activeSelf());

    OfferCard& empty = *cards[3];
    // A marker text, so that an unchanged label can be told from one set to an empty amount. A
    // card without an offer ignores Reveal and stays face down.
    empty.description->SetText("untouched");
    empty.Reveal();
    EXPECT_EQ(empty.description->text, "untouched");
    EXPECT_TRUE(empty.preReveal->activeSelf());
    EXPECT_FALSE(empty.postReveal->activeSelf());
}

TEST_F(OfferWallTest, AnItemOfferWithoutAShopRowKeepsItsPicture) {
    ShopData* data = ShopData::GetData();
    // Removes the row from the live template, so the offer names an item the shop can't look up.
    // The card must still turn over and show its amount; just the picture is missing, and the
    // error names the item.
    std::erase_if(data->items, [](const ShopData::ItemData& row) { return row.item == Item::REVODARE_RAIN; });
    MakeWall(3, 0.9f);
    OfferCard& card = *cards[0];
    card.Reveal();
    EXPECT_EQ(card.description->text, "2x");
    EXPECT_EQ(card.itemPreview->sprite, placeholder);
    EXPECT_TRUE(card.postReveal->activeSelf());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "no row for REVODARE_RAIN"));
}

// Builds the wall by hand, since MakeWall would script draws for offers that don't exist here. The
// cards must come through the deal without an offer.
TEST_F(OfferWallTest, EmptyOfferListsDealNothing) {
    ShopData::GetData()->itemOffers.clear();
    ShopData::GetData()->gemOffers.clear();
    engine::GameObject* object = engine::GameObject::CreateUI("OfferWall");
    OfferWall* wall = object->AddComponent<OfferWall>();
    for (int i = 0; i < 3; ++i) wall->offerCards.push_back(MakeCard("Card" + std::to_string(i)));
    Step();
    for (const auto& card : wall->offerCards) EXPECT_FALSE(card->HasOffer());
}

TEST_F(OfferWallTest, CloseTakesTheWallAway) {
    // The handle turns false once the wall is destroyed, which is checked after a step because the
    // removal is complete by then.
    engine::Handle<OfferWall> wall = MakeWall(3, 0.5f);
    wall->Close();
    Step();
    EXPECT_FALSE(wall);
}

TEST_F(OfferWallTest, TheShippedWallDealsItsCardsTurnsThemOverAndCloses) {
    auto wallTemplate = engine::Resources::Load("OfferWall");
    ASSERT_TRUE(wallTemplate);
    // Set before the wall is instantiated, as the deal uses the script. With 4 cards, 0.8 * 4 =
    // 3.2 puts the gems on the card that has no item offer, so each card has something to reveal.
    engine::Random::Script({0.0f, 0.0f, 0.0f, 0.8f, 0.0f});  // three item draws, card 3, the gem draw
    engine::Handle<engine::GameObject> wall = engine::Instantiate(wallTemplate);
    Step();
    const std::vector<OfferCard*> shipped = wall->GetComponentsInChildren<OfferCard>(true);
    ASSERT_EQ(shipped.size(), 4u);
    for (OfferCard* card : shipped) {
        EXPECT_TRUE(card->HasOffer());
        // Pressing the button instead of calling Reveal also tests that the shipped content
        // connects the two.
        card->GetComponent<engine::Button>()->Press();
        EXPECT_TRUE(card->postReveal->activeSelf());
        EXPECT_FALSE(card->preReveal->activeSelf());
    }
    EXPECT_EQ(shipped[0]->description->text, "2x");
    EXPECT_EQ(shipped[3]->description->text, "3x");
    EXPECT_FALSE(wall->GetComponent<OfferWall>()->offerPanel->activeSelf());

    // Found by its full path, in which an instantiated object carries "(Clone)" after the
    // template's name. Renaming an object on that path breaks this lookup.
    engine::GameObject* close = engine::GameObject::Find("OfferWall(Clone)/Shade/Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    close->GetComponent<engine::Button>()->Press();
    Step();
    EXPECT_FALSE(wall);
}

}  // namespace

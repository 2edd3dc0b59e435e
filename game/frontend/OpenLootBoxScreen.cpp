/*
 * Shows the contents of an opened loot box on cards and gives each reward to the player while its
 * card is filled in. The static OpenLootBox finds the screen or builds it from its template,
 * stores the box, shows the cards' view and runs Init on one card per item. The screen must be
 * activated before the cards' view is shown, because enabling the screen hides that view. Update
 * polls the held boxes and the waiting chests, so the counters and buttons follow changes made
 * elsewhere. The button handlers forward to LootBoxData or destroy the screen.
 */
#include "game/frontend/OpenLootBoxScreen.hpp"

#include <cctype>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/SoundManager.hpp"

ENGINE_REGISTER(ChestItemCard);
ENGINE_REGISTER(OpenLootBoxScreen);

namespace {

using LootType = LootBoxData::LootBoxItem::LootType;

constexpr const char* PORTRAITS = "Sprites/Battle/Portraits/";
constexpr const char* GEM_SPRITE = "Sprites/Battle/Rewards/Gem";
// The item panel stays visible, dimmed, behind the gems an owned skin turned into.
constexpr float OWNED_SKIN_ALPHA = 0.7f;

void PlaySound(const char* group) {
    SoundManager::PlayRandomSound(group, engine::Vector3{}, 1.0f, false, 128,
                                  SoundManager::MIXER_GROUP::DEFAULT);
}

// An empty handle is skipped, so a template may leave out a panel or label.
void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// "Miner", "Zazuvevero": the portrait of a skin's unit kind.
std::string PortraitName(Vornhal::Skin::SkinableUnit unit) {
    std::string name = engine::EnumToString(unit);
    // Starts at 1 so that the first letter keeps its case: MINER would become Miner.
    for (std::size_t i = 1; i < name.size(); ++i) name[i] = static_cast<char>(std::tolower(name[i]));
    return name;
}

std::string Translated(const std::string& term) {
    // A term without a translation is shown as it stands, so a label does not go blank.
    std::string text = engine::Localization::GetTranslation(term);
    return text.empty() ? term : text;
}

int HeldBoxes() { return ShopData::GetNumberOfItemInInventory(ShopData::Item::BASIC_LOOT_BOX); }

}  // namespace

// ---------------------------------------------------------------- a card

void ChestItemCard::Reflect(engine::Reflector<ChestItemCard>& r) {
    r.field("mainImage", &ChestItemCard::mainImage);
    r.field("amount", &ChestItemCard::amount);
    r.field("gemAmount", &ChestItemCard::gemAmount);
    r.field("skinOrItemPanel", &ChestItemCard::skinOrItemPanel);
    r.field("gemPanel", &ChestItemCard::gemPanel);
    r.field("alreadyOwnedText", &ChestItemCard::alreadyOwnedText);
}

// Clears what an earlier box may have left on the card, fills in the part that fits the reward
// type, then gives the reward. The giving comes last because its result can still change what the
// card shows.
void ChestItemCard::Init(const LootBoxData::LootBoxItem& reward, int cardIndex) {
    index = cardIndex;
    SetShown(skinOrItemPanel, false);
    SetShown(gemPanel, false);
    SetShown(alreadyOwnedText, false);
    // An owned skin shown earlier on this card left the panel dimmed, so full opacity has to be
    // restored.
    if (skinOrItemPanel)
        if (auto* group = skinOrItemPanel->GetComponent<engine::CanvasGroup>()) group->alpha = 1.0f;

    switch (reward.lootType) {
        case LootType::SKIN:
            if (mainImage && reward.skin)
                mainImage->sprite =
                    engine::Resources::Load<engine::Sprite>(PORTRAITS + PortraitName(reward.skin->unit));
            // A skin with no title of its own is labelled with its name, and either one goes
            // through translation.
            if (amount && reward.skin)
                amount->SetText(
                    Translated(reward.skin->title.empty() ? reward.skin->name() : reward.skin->title));
            SetShown(skinOrItemPanel, true);
            break;
        case LootType::ITEM:
            // An item type with no shop row keeps the picture the card had.
            if (mainImage)
                if (const ShopData::ItemData* row = ShopData::GetItemData(reward.itemType))
                    mainImage->sprite = row->image;
            if (amount) amount->SetText("1");
            SetShown(skinOrItemPanel, true);
            break;
        case LootType::GEM:
            if (gemAmount) gemAmount->SetText(std::to_string(reward.amount));
            SetShown(gemPanel, true);
            break;
    }
    // The card keeps its own copy, so it does not depend on how long the caller's box lives.
    item = reward;

    // Given as it is shown: the box is gone from the inventory already.
    PlaySound("pop_sparkle");
    // GiveToUser stands first in the condition, so short-circuiting cannot skip it. Only a skin
    // that has its data and was not given as a skin goes on to the lines below.
    if (reward.GiveToUser(gameObject()) || reward.lootType != LootType::SKIN || !reward.skin) return;
    // An owned skin came out as its price in gems.
    if (gemAmount) gemAmount->SetText(std::to_string(reward.skin->cost));
    // The gem panel is shown as well as the skin panel, so the player sees both the skin and what
    // it turned into.
    SetShown(gemPanel, true);
    SetShown(alreadyOwnedText, true);
    if (skinOrItemPanel)
        if (auto* group = skinOrItemPanel->GetComponent<engine::CanvasGroup>())
            group->alpha = OWNED_SKIN_ALPHA;
}

// ---------------------------------------------------------------- the screen

void OpenLootBoxScreen::Reflect(engine::Reflector<OpenLootBoxScreen>& r) {
    r.field("openNext", &OpenLootBoxScreen::openNext);
    r.field("collectStarChests", &OpenLootBoxScreen::collectStarChests);
    r.field("items", &OpenLootBoxScreen::items);
    r.field("inventoryCount", &OpenLootBoxScreen::inventoryCount);
    r.field("starChestsCount", &OpenLootBoxScreen::starChestsCount);
    r.field("openMenu", &OpenLootBoxScreen::openMenu);
    // OpenLootBox is overloaded; the cast selects the button handler without arguments, not the
    // static one that takes a box.
    r.method("OpenLootBox", static_cast<void (OpenLootBoxScreen::*)()>(&OpenLootBoxScreen::OpenLootBox));
    r.method("CollectStarChests", &OpenLootBoxScreen::CollectStarChests);
    r.method("Close", &OpenLootBoxScreen::Close);
}

OpenLootBoxScreen* OpenLootBoxScreen::Find() {
    return engine::GameObject::FindObjectOfType<OpenLootBoxScreen>(true);
}

bool OpenLootBoxScreen::IsShowing() { return Find() != nullptr; }

// Reuses a screen that exists already, otherwise instantiates one. Returns null when the template
// cannot be loaded or lacks the component, so callers have to check.
OpenLootBoxScreen* OpenLootBoxScreen::FindOrCreate() {
    if (OpenLootBoxScreen* screen = Find()) return screen;
    std::shared_ptr<engine::Template> screenTemplate = engine::Resources::Load(TEMPLATE_PATH);
    if (!screenTemplate) return nullptr;  // logged by Resources
    engine::GameObject* object = engine::Instantiate(screenTemplate);
    auto* screen = object->GetComponent<OpenLootBoxScreen>();
    if (!screen) {
        engine::Log::ErrorOnce(std::string("Template ") + TEMPLATE_PATH + " has no OpenLootBoxScreen");
        // Without its component the new object could not be found or closed through this class, so
        // it is removed again.
        engine::Object::Destroy(object);
    }
    return screen;
}

void OpenLootBoxScreen::Show(bool /*openBox*/) {
    engine::Log::Info("Show");
    if (IsShowing()) return;
    if (OpenLootBoxScreen* screen = FindOrCreate()) screen->gameObject()->SetActive(true);
}

// Works without a screen too: the card list then stays empty and the loop below gives the whole
// box with no display.
void OpenLootBoxScreen::OpenLootBox(const LootBoxData::LootBox& box) {
    OpenLootBoxScreen* screen = FindOrCreate();
    std::vector<ChestItemCard*> cards;
    if (screen) {
        PlaySound("Open_Chest_key_turn");
        screen->lootBox = box;
        screen->gameObject()->SetActive(true);
        SetShown(screen->openMenu, true);
        // Without a separate parent for the cards, they are looked for under the whole screen.
        engine::GameObject* parent = screen->items ? screen->items.Get() : screen->gameObject();
        cards = parent->GetComponentsInChildren<ChestItemCard>(true);
    }
    for (std::size_t i = 0; i < box.items.size(); ++i) {
        if (i < cards.size()) {
            // A smaller box may have switched this card off earlier, so it is switched on again
            // before it is filled.
            cards[i]->gameObject()->SetActive(true);
            cards[i]->Init(box.items[i], static_cast<int>(i));
        } else {
            // No card to show it on: the box is spent all the same, so the reward is still given.
            box.items[i].GiveToUser(nullptr);
        }
    }
    // Switches off the cards left over: with four cards and three items, only card 3 is hidden.
    // With more items than cards the loop does not run.
    for (std::size_t i = box.items.size(); i < cards.size(); ++i) cards[i]->gameObject()->SetActive(false);
}

void OpenLootBoxScreen::OnEnable() {
    if (auto* canvas = GetComponent<engine::Canvas>()) canvas->worldCamera = engine::Camera::main();
    // The cards' view waits for a box; the static OpenLootBox turns it on after activating the
    // screen.
    SetShown(openMenu, false);
}

void OpenLootBoxScreen::Update() {
    const int held = HeldBoxes();
    if (openNext) openNext->gameObject()->SetActive(held > 0);
    if (inventoryCount) inventoryCount->SetText(std::to_string(held));
    const int waiting = LootBoxData::GetNumberOfStarChestsToCollect();
    if (collectStarChests) collectStarChests->gameObject()->SetActive(waiting > 0);
    if (starChestsCount) starChestsCount->SetText(std::to_string(waiting) + " x");
}

void OpenLootBoxScreen::OpenLootBox() { LootBoxData::OpenLootBox(); }

void OpenLootBoxScreen::CollectStarChests() { LootBoxData::CollectStarChests(); }

void OpenLootBoxScreen::Close() {
    PlaySound("BUTTON_Spring_Press_mono");
    // Closing discards the object instead of hiding it, so the next opening builds a fresh one
    // from the template.
    engine::Object::Destroy(gameObject());
}

/*
 * Shows the simulated publisher's current card and carries the player's answer back to it.
 * AdvertCardSystem listens to the publisher while the engine runs, and each notice goes through
 * AdvertCardAccess to Present or Dismiss. Present builds the card from its template; its buttons
 * and Escape lead to Accept or Decline, which inform the publisher. The handle to the shown card
 * and the input gate are shared state that must change together: Present sets the one and closes
 * the other, and the ways a card goes undo both.
 */
#include "engine/services/AdvertCard.hpp"

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

namespace engine {

// The card system's way to the card's private entry points.
struct AdvertCardAccess {
    static void Present(const SimCard& card) { AdvertCard::Present(card); }
    static void Dismiss() { AdvertCard::Dismiss(); }
};

namespace {

Handle<AdvertCard> shownCard;

void SetText(GameObject* root, const char* path, const std::string& value) {
    if (Transform* t = root->transform()->Find(path))
        if (auto* text = t->GetComponent<Text>()) text->text = value;
}

// A missing label is passed over silently by SetText, but a missing button is logged, because the
// card then lacks one of its answers.
void OnClick(GameObject* root, const char* path, std::function<void()> action) {
    Transform* t = root->transform()->Find(path);
    auto* button = t ? t->GetComponent<Button>() : nullptr;
    if (!button) {
        Log::Error(std::string(AdvertCard::TEMPLATE) + ": no button at '" + path + "'");
        return;
    }
    button->onClick.AddListener(std::move(action));
}

const char* KindName(AdKind kind) {
    switch (kind) {
        case AdKind::REWARDED:
            return "rewarded video";
        case AdKind::INTERSTITIAL:
            return "interstitial";
        case AdKind::BANNER:
            return "banner";
        case AdKind::NATIVE:
            return "native advert";
    }
    return "advert";
}

// Hands the publisher's cards to the screen while the engine runs.
class AdvertCardSystem : public EngineSystem {
public:
    explicit AdvertCardSystem(const EngineOptions&) {
        if (SimPublisher* p = Services::SimulatedPublisher())
            p->SetCardListener([](const SimCard& card, bool shown) {
                if (shown)
                    AdvertCardAccess::Present(card);
                else
                    AdvertCardAccess::Dismiss();
            });
    }
    ~AdvertCardSystem() override {
        // The listener goes first, so no later notice can close the gate again once it is opened
        // below.
        if (SimPublisher* p = Services::SimulatedPublisher()) p->SetCardListener(nullptr);
        shownCard.Reset();
        Input::SetGateClosed(false);
    }
};

ENGINE_REGISTER_SYSTEM(AdvertCardSystem, ADVERT_CARD);

}  // namespace

ENGINE_REGISTER(AdvertCard);

AdvertCard* AdvertCard::current() { return shownCard.Get(); }

void AdvertCard::Present(const SimCard& shown) {
    // Removing the previous card first keeps at most one on screen. It also opens the gate, so the
    // early return below leaves the game's input working.
    Dismiss();
    auto tpl = Resources::Load(TEMPLATE);
    if (!tpl) return;  // logged by Resources; the advert still ends by itself
    GameObject* root = Instantiate(tpl);
    Object::DontDestroyOnLoad(root);
    auto* view = root->AddComponent<AdvertCard>();
    view->card = shown;
    shownCard = view;
    // The game under the card must not act on what the player does to the card.
    Input::SetGateClosed(true);
    if (shown.kind == SimCard::Kind::EXIT_DIALOG) {
        SetText(root, "Panel/Title", "Quit the game?");
        SetText(root, "Panel/Detail", "Your progress is saved.");
        SetText(root, "Panel/CompleteButton/Label", "Quit");
        SetText(root, "Panel/CloseButton/Label", "Stay");
    } else {
        // An advert changes only this line and keeps the template's own title and button labels. A
        // rewarded video at placement "shop" reads: A rewarded video for "shop".
        SetText(root, "Panel/Detail",
                std::string("A ") + KindName(shown.adKind) + " for \"" + shown.placement + "\"");
    }
    // The button actions capture a handle instead of the raw pointer and test it before use, so a
    // click that outlives the card does nothing.
    Handle<AdvertCard> handle(view);
    OnClick(root, "Panel/CompleteButton", [handle] {
        if (handle) handle->Accept();
    });
    OnClick(root, "Panel/CloseButton", [handle] {
        if (handle) handle->Decline();
    });
}

void AdvertCard::Dismiss() {
    if (AdvertCard* c = shownCard.Get()) Object::Destroy(c->gameObject());
    shownCard.Reset();
    Input::SetGateClosed(false);
}

void AdvertCard::OnDestroy() {
    // A replaced card may get here after its successor was presented; the comparison stops it from
    // clearing the newer card's handle and opening the gate under it.
    if (shownCard.Get() == this) {
        shownCard.Reset();
        Input::SetGateClosed(false);
    }
}

// The answer only informs the publisher. The card itself goes when the listener is called with
// shown false, or when another card replaces it.
void AdvertCard::Accept() {
    SimPublisher* p = Services::SimulatedPublisher();
    if (!p) return;
    if (card.kind == SimCard::Kind::EXIT_DIALOG)
        p->AnswerExitDialog(true);
    else
        p->Complete();
}

void AdvertCard::Decline() {
    SimPublisher* p = Services::SimulatedPublisher();
    if (!p) return;
    if (card.kind == SimCard::Kind::EXIT_DIALOG)
        p->AnswerExitDialog(false);
    else
        p->CloseEarly();
}

// Present closed the gate for everyone, this card included, so Escape has to be read inside an
// ungated scope, which ends with the function.
void AdvertCard::Update() {
    // The back key closes an advert early and keeps the player in the game.
    Input::UngatedScope ungated;
    if (Input::GetKeyDown(KeyCode::ESCAPE)) Decline();
}

}  // namespace engine

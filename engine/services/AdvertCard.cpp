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
namespace {

Handle<AdvertCard> shownCard;

void SetText(GameObject* root, const char* path, const std::string& value) {
    if (Transform* t = root->transform()->Find(path))
        if (auto* text = t->GetComponent<Text>()) text->text = value;
}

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
        case AdKind::REWARDED: return "rewarded video";
        case AdKind::INTERSTITIAL: return "interstitial";
        case AdKind::BANNER: return "banner";
        case AdKind::NATIVE: return "native advert";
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
                    AdvertCard::Present(card);
                else
                    AdvertCard::Dismiss();
            });
    }
    ~AdvertCardSystem() override {
        if (SimPublisher* p = Services::SimulatedPublisher()) p->SetCardListener(nullptr);
        shownCard.Reset();
    }
};

ENGINE_REGISTER_SYSTEM(AdvertCardSystem, ADVERT_CARD);

}  // namespace

ENGINE_REGISTER(AdvertCard);

AdvertCard* AdvertCard::current() { return shownCard.Get(); }

void AdvertCard::Present(const SimCard& shown) {
    Dismiss();
    auto tpl = Resources::Load(TEMPLATE);
    if (!tpl) return;  // logged by Resources; the advert still ends by itself
    GameObject* root = Instantiate(tpl);
    Object::DontDestroyOnLoad(root);
    auto* view = root->AddComponent<AdvertCard>();
    view->card = shown;
    shownCard = view;
    if (shown.kind == SimCard::Kind::EXIT_DIALOG) {
        SetText(root, "Panel/Title", "Quit the game?");
        SetText(root, "Panel/Detail", "Your progress is saved.");
        SetText(root, "Panel/CompleteButton/Label", "Quit");
        SetText(root, "Panel/CloseButton/Label", "Stay");
    } else {
        SetText(root, "Panel/Detail", std::string("A ") + KindName(shown.adKind) + " for \"" + shown.placement + "\"");
    }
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
}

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

void AdvertCard::Update() {
    // The back key closes an advert early and keeps the player in the game.
    if (Input::GetKeyDown(KeyCode::ESCAPE)) Decline();
}

}  // namespace engine

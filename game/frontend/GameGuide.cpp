/*
 * Runs the guide screen at two levels: GameGuide switches between tagged panels, and InfoPages
 * leafs through the children of one panel. Both hide the whole set before showing the chosen one.
 * In InfoPages the page changes go through SetPageActive, which keeps the visible page,
 * currentPage, the label and the arrows in step, and which needs the list that CollectPages fills.
 */
#include "game/frontend/GameGuide.hpp"

#include <algorithm>

#include "engine/anim/Animator.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(GameGuide);
ENGINE_REGISTER(InfoPages);

void GameGuide::Reflect(engine::Reflector<GameGuide>& r) {
    r.field("defaultPanel", &GameGuide::defaultPanel);
    r.method("PickPanel", &GameGuide::PickPanel);
    r.method("BackButton", &GameGuide::BackButton);
    r.method("OpenCredits", &GameGuide::OpenCredits);
}

void GameGuide::HideAllPanels() {
    for (engine::GameObject* panel : engine::GameObject::FindGameObjectsWithTag(PANEL_TAG))
        panel->SetActive(false);
}

void GameGuide::Start() {
    HideAllPanels();
    if (engine::GameObject* panel = defaultPanel.Get()) panel->SetActive(true);
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->GetAllAudio();
}

void GameGuide::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) BackButton();
}

void GameGuide::PickPanel(engine::GameObject* panel) {
    // Hiding comes first because the chosen panel may carry the tag too; the other way round it
    // would be hidden again. A null panel leaves the tagged ones hidden.
    HideAllPanels();
    if (panel) panel->SetActive(true);
}

void GameGuide::BackButton() {
    StartCoroutine(LoadingScreen::LoadLevel("MainMenu", false, LoadingScreen::MINIMUM_LOADING_TIME));
}

void GameGuide::OpenCredits() {
    StartCoroutine(LoadingScreen::LoadLevel("Credits", false, LoadingScreen::MINIMUM_LOADING_TIME));
}

void InfoPages::Reflect(engine::Reflector<InfoPages>& r) {
    r.field("currentPage", &InfoPages::currentPage);
    r.field("pageNumber", &InfoPages::pageNumber);
    r.field("leftArrow", &InfoPages::leftArrow);
    r.field("rightArrow", &InfoPages::rightArrow);
    r.field("animator", &InfoPages::animator);
    r.method("NextPage", &InfoPages::NextPage);
    r.method("PreviousPage", &InfoPages::PreviousPage);
    r.method("SetPageActive", &InfoPages::SetPageActive);
    r.method("DisableAnimator", &InfoPages::DisableAnimator);
}

void InfoPages::CollectPages() {
    pages.clear();
    engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) pages.emplace_back(t->GetChild(i)->gameObject());
}

void InfoPages::Start() {
    CollectPages();
    SetPageActive(currentPage);
}

void InfoPages::OnEnable() {
    // The list is built once and kept for later enables, so a page added afterwards is not seen
    // until CollectPages runs again. Each enable returns to the first page.
    if (pages.empty()) CollectPages();
    SetPageActive(0);
    if (engine::Animator* a = animator.Get()) {
        a->SetEnabled(true);
        // The animator gets one second per enable and is then switched off. The timer finds its
        // target by the name registered in Reflect, so the two strings must match.
        Invoke("DisableAnimator", 1.0f);
    }
}

void InfoPages::DisableAnimator() {
    if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
}

void InfoPages::SetPageActive(int i) {
    const int count = static_cast<int>(pages.size());
    // An index outside the list, or an empty list, leaves the shown page, currentPage and the
    // label as they were.
    if (i >= 0 && i < count) {
        for (auto& page : pages)
            if (engine::GameObject* p = page.Get()) p->SetActive(false);
        if (engine::GameObject* p = pages[static_cast<std::size_t>(i)].Get()) p->SetActive(true);
        currentPage = i;
        if (engine::Text* text = pageNumber.Get()) {
            std::string term = engine::Localization::GetTranslation("Page");
            if (term.empty()) term = "Page";
            // Indices count from 0 and the label from 1: index 0 of 5 pages reads "Page 1/5".
            text->SetText(term + " " + std::to_string(i + 1) + "/" + std::to_string(count));
        }
    }
    if (engine::GameObject* left = leftArrow.Get()) left->SetActive(i != 0 && count > 0);
    if (engine::GameObject* right = rightArrow.Get()) right->SetActive(i + 1 != count && count > 0);
}

void InfoPages::NextPage() { SetPageActive(std::clamp(currentPage + 1, 0, static_cast<int>(pages.size()))); }
void InfoPages::PreviousPage() {
    SetPageActive(std::clamp(currentPage - 1, 0, static_cast<int>(pages.size())));
}

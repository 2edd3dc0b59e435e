#pragma once
// The game guide: an encyclopedia of panels (objects tagged "Panel"), one shown at a time, some of
// them paged. The back key returns to the main menu; the credits open from here.

#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class Animator;
class Text;
}  // namespace engine

class GameGuide : public engine::Behaviour {
    ENGINE_TYPE(GameGuide, engine::Behaviour)

public:
    static constexpr const char* PANEL_TAG = "Panel";

    engine::Handle<engine::GameObject> defaultPanel;

    void PickPanel(engine::GameObject* panel);
    void BackButton();
    void OpenCredits();

    static void Reflect(engine::Reflector<GameGuide>& r);

protected:
    void Start() override;
    void Update() override;

private:
    static void HideAllPanels();
};

// A paged panel: its children are the pages, in order.
class InfoPages : public engine::Behaviour {
    ENGINE_TYPE(InfoPages, engine::Behaviour)

public:
    std::vector<engine::Handle<engine::GameObject>> pages;
    int currentPage = 0;
    engine::Handle<engine::Text> pageNumber;
    engine::Handle<engine::GameObject> leftArrow;
    engine::Handle<engine::GameObject> rightArrow;
    engine::Handle<engine::Animator> animator;

    void NextPage();
    void PreviousPage();
    void SetPageActive(int i);
    void DisableAnimator();

    static void Reflect(engine::Reflector<InfoPages>& r);

protected:
    void Start() override;
    void OnEnable() override;

private:
    void CollectPages();
};

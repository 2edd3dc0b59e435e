/*
 * Keeps one build button's queue display in step with the friendly team's build queue and passes
 * cancel clicks to that team. Update polls the team each frame and touches the widgets mostly when
 * something changed. The count text's active flag doubles as the record of whether the queue
 * display is showing.
 */
#include "game/battle/HudUnitButton.hpp"

#include "engine/render/Camera.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/Team.hpp"

ENGINE_REGISTER(HudUnitButton);

void HudUnitButton::Reflect(engine::Reflector<HudUnitButton>& r) {
    r.field("buildTimer", &HudUnitButton::buildTimer);
    r.field("queueCount", &HudUnitButton::queueCount);
    r.field("cancelButton", &HudUnitButton::cancelButton);
    r.field("unitType", &HudUnitButton::unitType);
    r.field("cost", &HudUnitButton::cost);
    r.method("CancelButton", &HudUnitButton::CancelButton);
}

// The team decides what is taken off the queue; the cancel sound plays in any case, even without a
// team.
void HudUnitButton::CancelButton() {
    Game* game = Game::instance.Get();
    if (Team* team = game ? game->friendlyTeam.get() : nullptr) team->DeQueueUnit(unitType);
    engine::Camera* camera = engine::Camera::main();
    const engine::Vector3 at = camera ? camera->transform()->position() : engine::Vector3{};
    SoundManager::PlayRandomSound("UnitBuild-Cancel", at, 1.0f, false, 1, SoundManager::MIXER_GROUP::UI);
}

void HudUnitButton::ShowQueue(bool shown) {
    if (engine::Text* text = queueCount.Get()) text->gameObject()->SetActive(shown);
    if (engine::Image* timer = buildTimer.Get()) timer->gameObject()->SetActive(shown);
    if (engine::Button* cancel = cancelButton.Get()) cancel->gameObject()->SetActive(shown);
}

void HudUnitButton::Update() {
    // Runs once. A kind without unit data has its count and timer hidden and this behaviour
    // disabled, so the polling below stops for good.
    if (!hasLoadedUnitTypeBuildTime) {
        hasLoadedUnitTypeBuildTime = true;
        if (!Unit::GetUnitData(unitType)) {
            if (engine::Text* text = queueCount.Get()) text->gameObject()->SetActive(false);
            if (engine::Image* timer = buildTimer.Get()) timer->gameObject()->SetActive(false);
            SetEnabled(false);
            return;
        }
    }
    Game* game = Game::instance.Get();
    Team* team = game ? game->friendlyTeam.get() : nullptr;
    if (!team) return;
    // Looked up with find, since operator[] would add an entry for a kind that was never queued.
    auto queued = team->numberOfUnitsInBuildQueues.find(unitType);
    const int n = queued == team->numberOfUnitsInBuildQueues.end() ? 0 : queued->second;
    engine::Text* count = queueCount.Get();
    const bool countShown = count && count->gameObject()->activeSelf();
    if (n > 0) {
        // The text is rewritten only when the number changes. numToShow keeps its value while the
        // queue is empty, which is fine because the hidden text keeps the same number: going 1, 0,
        // 1 shows "1" again.
        if (n != numToShow) {
            numToShow = n;
            if (count) count->SetText(std::to_string(n));
        }
        // The timer is full while another kind is being built. When this kind is at the head, a
        // build time of 8 with 2 left gives 0.25; the test for a positive build time avoids a
        // division by zero.
        float fill = 1.0f;
        if (!team->buildQueue.empty()) {
            const Team::UnitBuildQueue& head = team->buildQueue.front();
            if (head.type == unitType && head.buildTime > 0.0f) fill = head.timeRemaining / head.buildTime;
        }
        if (engine::Image* timer = buildTimer.Get()) timer->SetFillAmount(fill);
        if (!countShown) ShowQueue(true);
    } else if (countShown) {
        ShowQueue(false);
    }
}

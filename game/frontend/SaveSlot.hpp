#pragma once
// One campaign save-slot card. Its slot is its position among its parent's children (the three
// cards come first); each time it is enabled it reads the slot's summary from the campaign store
// and shows a finished, empty or in-progress card. Deleting asks for a confirmation first.

#include <memory>
#include <string>

#include "engine/core/Core.hpp"

namespace engine {
class Button;
class Sprite;
class Text;
}  // namespace engine

class SaveSlot : public engine::Behaviour {
    ENGINE_TYPE(SaveSlot, engine::Behaviour)

public:
    int saveIndex = 0;
    bool isActiveSaveSlot = false;
    engine::Handle<engine::Text> titleText;
    engine::Handle<engine::Text> currentProgressText;
    engine::Handle<engine::Text> campaignedFinishedText;
    engine::Handle<engine::Button> deleteButton;
    engine::Handle<engine::GameObject> confirmDeletion;
    engine::Handle<engine::GameObject> levelPreviews;

    void OnButtonPress();
    void DeleteSaveSlot();
    void ConfirmDeletion();
    void CancelDeletion();
    // Reads the slot again and redraws the card.
    void Refresh();

    static void Reflect(engine::Reflector<SaveSlot>& r);

protected:
    void OnEnable() override;
};

// The difficulty of the loaded campaign as a picture, in developer mode only.
class DifficultyDisplay : public engine::Behaviour {
    ENGINE_TYPE(DifficultyDisplay, engine::Behaviour)

public:
    std::shared_ptr<engine::Sprite> normal;
    std::shared_ptr<engine::Sprite> hard;
    std::shared_ptr<engine::Sprite> insane;

    static void Reflect(engine::Reflector<DifficultyDisplay>& r);

protected:
    void Start() override;
};

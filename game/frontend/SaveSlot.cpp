/*
 * Draws one save-slot card from the campaign store's summary and handles its buttons; a second
 * component pictures the loaded campaign's difficulty. Enabling the card calls Refresh, which
 * picks one of three layouts and sets isActiveSaveSlot. OnButtonPress relies on that flag to
 * choose between loading the slot and starting a new campaign. Deleting takes two steps:
 * DeleteSaveSlot swaps the delete button for the confirmation panel, then CancelDeletion swaps
 * them back or ConfirmDeletion deletes the slot and redraws the card.
 */
#include "game/frontend/SaveSlot.hpp"

#include "engine/i18n/Localization.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/frontend/CampaignMenu.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/progression/CampaignData.hpp"

ENGINE_REGISTER(SaveSlot);
ENGINE_REGISTER(DifficultyDisplay);

namespace {

// Falls back to the term itself when there is no translation.
std::string Term(std::string_view term) {
    std::string text = engine::Localization::GetTranslation(term);
    return text.empty() ? std::string(term) : text;
}

void Show(engine::Handle<engine::Text>& text, bool shown) {
    if (engine::Text* t = text.Get()) t->gameObject()->SetActive(shown);
}

void Write(engine::Handle<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

}  // namespace

void SaveSlot::Reflect(engine::Reflector<SaveSlot>& r) {
    r.field("saveIndex", &SaveSlot::saveIndex);
    r.field("isActiveSaveSlot", &SaveSlot::isActiveSaveSlot);
    r.field("titleText", &SaveSlot::titleText);
    r.field("currentProgressText", &SaveSlot::currentProgressText);
    r.field("campaignedFinishedText", &SaveSlot::campaignedFinishedText);
    r.field("deleteButton", &SaveSlot::deleteButton);
    r.field("confirmDeletion", &SaveSlot::confirmDeletion);
    r.field("levelPreviews", &SaveSlot::levelPreviews);
    r.method("OnButtonPress", &SaveSlot::OnButtonPress);
    r.method("DeleteSaveSlot", &SaveSlot::DeleteSaveSlot);
    r.method("ConfirmDeletion", &SaveSlot::ConfirmDeletion);
    r.method("CancelDeletion", &SaveSlot::CancelDeletion);
}

void SaveSlot::OnEnable() { Refresh(); }

void SaveSlot::Refresh() {
    // The sibling position overwrites any index set in the scene, so reordering the cards changes
    // which slot each one stands for.
    saveIndex = transform()->GetSiblingIndex();
    const int progress = CampaignData::GetSaveSlotProgress(saveIndex);
    const bool finished = CampaignData::GetSaveSlotIsFinished(saveIndex);
    // The fraction is dropped, not rounded: 59.9 seconds counts as 59.
    const int seconds = engine::Mathf::TruncateToInt(CampaignData::GetSaveSlotTime(saveIndex));
    const std::string time = Game::FormatTime(seconds);
    const std::string difficulty =
        CampaignData::DifficultyToString(CampaignData::GetSaveSlotDifficulty(saveIndex));

    // The card can be redrawn many times, so everything a previous layout may have switched on or
    // off is first put back to a common state.
    if (engine::GameObject* panel = confirmDeletion.Get()) panel->SetActive(false);
    engine::Transform* previews = levelPreviews.Get() ? levelPreviews.Get()->transform() : nullptr;
    if (previews)
        for (int i = 0; i < previews->childCount(); ++i)
            previews->GetChild(i)->gameObject()->SetActive(false);
    Show(campaignedFinishedText, false);
    Show(titleText, true);
    // Levels count from 1 and children from 0: level 3 turns on child 2, and progress 0 turns on
    // nothing.
    auto showPreview = [&](int levelNumber) {
        // A level beyond the pictures there are shows none.
        if (previews && levelNumber >= 1 && levelNumber <= previews->childCount())
            previews->GetChild(levelNumber - 1)->gameObject()->SetActive(true);
    };
    auto showDelete = [&](bool shown) {
        if (engine::Button* button = deleteButton.Get()) button->gameObject()->SetActive(shown);
    };

    // Tested before the progress number, so a finished slot gets the finished layout whatever its
    // progress is.
    if (finished) {
        isActiveSaveSlot = true;
        Show(titleText, false);
        Write(currentProgressText, difficulty + " (" + time + ")");
        Write(campaignedFinishedText, Term("Campaign Finished"));
        Show(campaignedFinishedText, true);
        showPreview(progress);
        // Negative progress marks an empty slot; 0 already counts as a campaign in progress.
        showDelete(true);
    } else if (progress < 0) {
        isActiveSaveSlot = false;
        Write(titleText, Term("New Campaign"));
        Write(currentProgressText, "");
        showDelete(false);
    } else {
        isActiveSaveSlot = true;
        Write(titleText, Term("Continue Campaign") + " (" + time + ")");
        Write(currentProgressText, Term("Level") + " " + std::to_string(progress) + " (" + difficulty + ")");
        showPreview(progress);
        showDelete(true);
    }
    // Read after the layout is chosen, so the log line carries the texts now on the card. A
    // finished card hides its title, which is why the log uses the finished term there.
    const engine::Text* title = titleText.Get();
    const engine::Text* second = currentProgressText.Get();
    engine::Log::Info("Save slot " + std::to_string(saveIndex) + ": " +
                      (finished ? Term("Campaign Finished")
                       : title  ? title->text
                                : std::string()) +
                      " / " + (second ? second->text : std::string()));
}

void SaveSlot::OnButtonPress() {
    if (isActiveSaveSlot) {
        // The slot is selected first because Load takes no slot argument and so depends on the
        // selection.
        CampaignData::SetSaveSlot(saveIndex);
        CampaignData::Load();
        StartCoroutine(LoadingScreen::LoadLevel("Map", false, LoadingScreen::MINIMUM_LOADING_TIME));
        return;
    }
    // Selected before the menu is called for the same reason: StartNewCampaignButton is not told
    // which slot was pressed.
    CampaignData::SetSaveSlot(saveIndex);
    if (CampaignMenu* menu = CampaignMenu::instance.Get()) menu->StartNewCampaignButton();
}

void SaveSlot::DeleteSaveSlot() {
    if (engine::GameObject* panel = confirmDeletion.Get()) panel->SetActive(true);
    if (engine::Button* button = deleteButton.Get()) button->gameObject()->SetActive(false);
}

void SaveSlot::CancelDeletion() {
    if (engine::GameObject* panel = confirmDeletion.Get()) panel->SetActive(false);
    if (engine::Button* button = deleteButton.Get()) button->gameObject()->SetActive(true);
}

void SaveSlot::ConfirmDeletion() {
    CampaignData::DeleteSaveSlot(saveIndex);
    // Refresh also closes the confirmation panel and sets the delete button to match what the
    // store now reports.
    Refresh();
}

void DifficultyDisplay::Reflect(engine::Reflector<DifficultyDisplay>& r) {
    r.field("normal", &DifficultyDisplay::normal);
    r.field("hard", &DifficultyDisplay::hard);
    r.field("insane", &DifficultyDisplay::insane);
}

void DifficultyDisplay::Start() {
    if (!engine::Application::isEditor()) {
        // Outside the editor the whole object is switched off, along with whatever else hangs
        // under it.
        gameObject()->SetActive(false);
        return;
    }
    engine::Image* image = GetComponentInChildren<engine::Image>(true);
    if (!image) return;
    switch (CampaignData::difficulty) {
        case 0:
            image->sprite = normal;
            break;
        case 1:
            image->sprite = hard;
            break;
        case 2:
            image->sprite = insane;
            break;
        // An unknown difficulty leaves the image with the sprite it already has.
        default:
            break;
    }
}

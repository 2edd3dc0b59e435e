#include "game/battle/DefeatMenu.hpp"

#include "engine/i18n/Localization.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Level.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(DefeatMenu);

void DefeatMenu::Reflect(engine::Reflector<DefeatMenu>& r) {
    r.field("description", &DefeatMenu::description);
}

void DefeatMenu::OnEnable() {
    // In a tournament the text is the opponent's winning line; opponents come with the
    // tournament, and one without lines leaves the text as it was.
    if (!CampaignData::IsInTournamentMode()) {
        engine::Text* text = description.Get();
        Level* level = Level::instance.Get();
        if (text && level) {
            std::string tip = engine::Localization::GetTranslation(level->tip);
            text->SetText(tip.empty() ? level->tip : std::move(tip));
        }
    }
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->OnShowAdPlaque("extra_fail", 1);
}

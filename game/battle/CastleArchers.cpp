/*
 * Creates, moves and removes the archers behind a side's wall. The constructor takes them from the
 * unit pool and dresses them for their side. Update then counts the garrisoned units each step,
 * derives how many archers are active and gives every living archer with an AI a waypoint. An
 * archer's index in the list fixes both its row and its turn to come forward, so the list order
 * must not change during a battle.
 */
#include "game/battle/CastleArchers.hpp"

#include <exception>
#include <string>

#include "game/battle/Ai.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Team.hpp"
#include "game/progression/SkinData.hpp"
#include "game/units/Archer.hpp"

// The first failure ends the loop and keeps the archers made so far, so the list can hold fewer
// than NUM_CASTLE_ARCHERS.
CastleArchers::CastleArchers(Team* team_) : team(team_) {
    if (!team) return;
    const bool friendly = team->direction > 0;
    for (int i = 0; i < NUM_CASTLE_ARCHERS; ++i) {
        engine::GameObject* object = nullptr;
        try {
            object = Unit::CreateUnit(Unit::Type::ARCHER);
        } catch (const std::exception& e) {
            // Without archers the side still fights; its wall stands unmanned.
            engine::Log::Error(std::string("No castle archers: ") + e.what());
            return;
        }
        Archer* archer = object ? object->GetComponent<Archer>() : nullptr;
        if (!archer) {
            engine::Log::Error("No castle archers: the ARCHER template in \"Units\" has no Archer");
            // The object is already active, so it is switched off here to keep it from standing on
            // the field.
            if (object) object->SetActive(false);
            return;
        }
        archer->Init(team);
        archers.emplace_back(archer);
        archer->Garrison();
        archer->isCastleArcher = true;
        if (archer->ai) {
            // The archers form one column, with archer i in row i.
            archer->ai->unitsInColumn = NUM_CASTLE_ARCHERS;
            archer->ai->rowInFormation = i;
        }
        engine::rig::Skeleton* skeleton = archer->GetSkeleton();
        if (skeleton) {
            // A computer's archer without an enemySkin falls back to the ordinary skin; if both
            // are empty, the skeleton keeps what it has.
            if (!friendly && !archer->enemySkin.empty())
                skeleton->SetSkin(archer->enemySkin);
            else if (!archer->skin.empty())
                skeleton->SetSkin(archer->skin);
        }
        // Subtracting along the direction puts both sides behind their own wall: a wall at -10
        // with direction 1 gives -13, a wall at 10 with direction -1 gives 13.
        archer->SetPosition(
            {WallX() - WAITING_DISTANCE * static_cast<float>(team->direction), GetRowY(i), 0.0f});
        if (friendly) {
            // Init could not tell the player's side yet (see the header): dress it as the player's.
            archer->currentSkin = SkinData::GetCurrentSkin(Unit::Type::ARCHER);
            if (HealthBar* bar = archer->healthBar.Get()) bar->SetBarColor(bar->goodColor);
            if (skeleton) archer->SetSlotsFromCampaignData(*skeleton);
        }
    }
}

float CastleArchers::WallX() const {
    // Without a team or a wall, the archers' places are measured from x = 0.
    engine::GameObject* wall = team ? team->wall.Get() : nullptr;
    return wall ? wall->transform()->position().x : 0.0f;
}

float CastleArchers::GetRowY(int i) {
    // The added half centres each row in its band: a field from 0 to 8 gives rows 1, 3, 5 and 7.
    return Game::BATTLEFIELD_BOTTOM + (Game::BATTLEFIELD_TOP - Game::BATTLEFIELD_BOTTOM) *
                                          (static_cast<float>(i) + 0.5f) /
                                          static_cast<float>(NUM_CASTLE_ARCHERS);
}

int CastleArchers::GetNumberOfActiveArchers(int garrisoned) {
    if (garrisoned <= 0) return 0;
    // Integer form of rounding up a third: 1 to 3 garrisoned units give 1, 4 give 2, 10 give 4. 13
    // give 5, which Update's index comparison turns into all four.
    return (garrisoned + 2) / 3;
}

int CastleArchers::GetNumberOfGarrisonedUnits() const {
    if (!team) return 0;
    int n = 0;
    for (const auto& h : team->units)
        if (Unit* u = h.Get(); u && u->IsGarrisoned()) ++n;
    return n;
}

bool CastleArchers::IsHiddenSide() const {
    Level* level = Level::instance.Get();
    return team && team->direction < 0 && level && level->GetGameType() == Level::GAME_TYPE::VUDAZIZ_ERIDO;
}

void CastleArchers::Update() {
    if (!team || archers.empty()) return;
    const bool hidden = IsHiddenSide();
    const int active = hidden ? 0 : GetNumberOfActiveArchers(GetNumberOfGarrisonedUnits());
    const float d = static_cast<float>(team->direction);
    const float wallX = WallX();
    Level* level = Level::instance.Get();
    // An archer's shot may end the battle and with it this side's list: walk a copy.
    const std::vector<engine::Handle<Archer>> snapshot = archers;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        Archer* archer = snapshot[i].Get();
        if (!archer || archer->IsDead()) continue;
        // A held archer skips its AI for this step, but its activation flag and waypoint are still
        // refreshed below.
        const bool held = level && (level->ShouldUnitCheer(archer) || level->ShouldUnitStandStill(archer));
        if (!held && archer->ai) archer->ai->Update();
        if (!archer->ai) continue;
        const float y = GetRowY(static_cast<int>(i));
        // The lowest indices come forward first, so the bottom rows are manned before the top
        // ones.
        if (static_cast<int>(i) < active) {
            archer->isCastleArcherActivated = true;
            const float x = wallX - ACTIVE_DISTANCE * d;
            archer->ai->SetWaypoint({x + team->GetXOffsetFromY(x, y), y});
        } else {
            archer->isCastleArcherActivated = false;
            const float away = hidden ? HIDDEN_DISTANCE : WAITING_DISTANCE;
            archer->ai->SetWaypoint({wallX - away * d, y});
        }
    }
}

void CastleArchers::Remove() {
    for (auto& handle : archers) {
        Archer* archer = handle.Get();
        if (!archer) continue;
        // Not one of the side's units: leaving through the side would count a loss and take
        // population it never held.
        archer->team = nullptr;
        archer->RemoveWithoutKilling();
    }
    // With the list empty, Update returns at once and a second Remove does nothing.
    archers.clear();
}

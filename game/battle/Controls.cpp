/*
 * Turns keys, on-screen buttons and a touch stick into orders for the selected unit. FixedUpdate
 * samples the buttons and moves the unit, and off mobile it handles the action keys too. On
 * mobile, Update reads the touches, moves the knob and triggers attacks, blocks and mining. The
 * two share state both ways: Update acts on the button flags FixedUpdate last set, and FixedUpdate
 * moves the unit while Update reports a touch on the stick. Orders that go through Count are
 * tallied per unit and logged when the unit changes or the panel is disabled.
 */
#include "game/battle/Controls.hpp"

#include <cmath>
#include <utility>

#include "engine/core/Application.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/Mine.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"
#include "game/battle/UserInterface.hpp"
#include "game/units/Miner.hpp"
#include "game/units/MinerAi.hpp"
#include "game/units/Zazuvevero.hpp"

ENGINE_REGISTER(Controls);

using engine::Input;
using engine::KeyCode;
using engine::Vector2;
using engine::Vector3;

namespace {

bool IsRevorazo(Unit::Type t) { return t == Unit::Type::REVORAZO || t == Unit::Type::REVORAZO_RUZURAZ; }

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void Controls::Reflect(engine::Reflector<Controls>& r) {
    r.field("joystick", &Controls::joystick);
    r.field("attackButton", &Controls::attackButton);
    r.field("blockButton", &Controls::blockButton);
    r.field("primaryCooldown", &Controls::primaryCooldown);
    r.field("secondaryCooldown", &Controls::secondaryCooldown);
    r.method("PrimaryButton", &Controls::PrimaryButton);
    r.method("SecondaryButton", &Controls::SecondaryButton);
}

void Controls::PrimaryButton(bool /*isDown*/) {}
void Controls::SecondaryButton(bool /*isDown*/) {}

// Looked up afresh on each call, because the selection can change or the unit die between steps.
// Null means no interface, no selection or a dead unit, so callers must check.
Unit* Controls::ControlledUnit() {
    UserInterface* ui = UserInterface::instance.Get();
    Unit* unit = ui ? ui->UnitSelected() : nullptr;
    return unit && !unit->IsDead() ? unit : nullptr;
}

bool Controls::IsHeld(engine::GameObject* button) {
    if (!button || !button->activeInHierarchy()) return false;
    const auto* selectable = button->GetComponent<engine::Selectable>();
    // Compares the state by name, so this text must match the one Selectable reports for a pressed
    // button.
    return selectable && selectable->currentStateName() == "Pressed";
}

bool Controls::IsAtOrInFrontOfOwnWall(const Unit& unit) {
    const Team* team = unit.team;
    const engine::GameObject* wall = team ? team->wall.Get() : nullptr;
    if (!wall) return true;
    const auto d = static_cast<float>(team->direction);
    // Multiplying both sides by the direction mirrors the test. With direction -1 and a wall at
    // 10, a unit at 8 passes (-8 >= -10) and one at 12 fails.
    return unit.Position().x * d >= wall->transform()->position().x * d;
}

// ---------------------------------------------------------------- callbacks

void Controls::Start() {
    // The knob's resting place is the zero point for every later stick offset, so it must be read
    // before a touch moves the knob.
    if (engine::GameObject* knob = joystick.Get()) joystickOrigin = knob->transform()->localPosition();
    joystickCurrentTouchOrigin = joystickOrigin;
}

void Controls::OnEnable() {
    tally = {};
    primaryButtonIsDown = false;
    secondaryButtonIsDown = false;
    Unit* unit = ControlledUnit();
    if (!unit) return;
    // These kinds get no block button. The other branch shows it explicitly, since an earlier
    // giant may have left it hidden.
    if (unit->type == Unit::Type::GIANT || unit->type == Unit::Type::GIANT_LEADER ||
        unit->type == Unit::Type::ZUVUV)
        SetShown(blockButton, false);
    else
        SetShown(blockButton, true);
}

void Controls::OnDisable() { ReportTally(); }

// The member pointer picks which counter to raise, so one method serves moves, attacks and blocks.
void Controls::Count(Unit& unit, int Tally::*what) {
    // Control may pass straight to another unit of the same kind, under the same panel.
    if (tally.unit.Get() != &unit) {
        ReportTally();
        tally.unit = &unit;
        // Kept as text, so the report needs no living unit.
        tally.kind = engine::EnumToString(unit.type);
    }
    ++(tally.*what);
}

void Controls::ReportTally() {
    // An empty kind means nothing was counted since the last report, so nothing is logged.
    // Clearing the tally below restores that state.
    if (tally.kind.empty()) return;
    engine::Log::Info("Steered " + tally.kind + ": moved " + std::to_string(tally.moves) +
                      " steps, attacked " + std::to_string(tally.attacks) + ", blocked " +
                      std::to_string(tally.blocks) + ", shot " + std::to_string(tally.shots));
    tally = {};
}

void Controls::FixedUpdate() {
    Unit* unit = ControlledUnit();
    if (!unit) return;
    primaryButtonIsDown = IsHeld(attackButton.Get());
    secondaryButtonIsDown = IsHeld(blockButton.Get());
    // The miner's attack button mines (its secondary action); its block button attacks.
    if (unit->type == Unit::Type::MINER) std::swap(primaryButtonIsDown, secondaryButtonIsDown);

    if (engine::Application::isMobilePlatform()) {
        // An untouched stick gives no Run order at all, while a touched one at rest still passes a
        // zero vector.
        if (!isTouchingJoystick) return;
        const Vector2 v = JoystickVector();
        // A unit behind its own wall gets no movement order from the player.
        if (IsAtOrInFrontOfOwnWall(*unit)) {
            unit->Run(v.x * unit->runPower, v.y * unit->runPower, true);
            if (v.sqrMagnitude() > 0.0f) Count(*unit, &Tally::moves);
        }
        return;
    }

    const Vector2 v = KeyboardVector();
    if (Input::GetKey(KeyCode::Q)) {
        if (unit->type == Unit::Type::VUDARERO) {
            // The vudarero's summon comes with its own kind; until then Q does nothing for it.
        } else if (unit->type == Unit::Type::MINER) {
            unit->Attack();
            Count(*unit, &Tally::attacks);
        } else {
            unit->Block();
            Count(*unit, &Tally::blocks);
        }
    }
    if (Input::GetKey(KeyCode::SPACE)) {
        // MineCurrentMine does the mining as part of this test. A miner with a mine therefore
        // mines and skips the attack; one without a mine attacks like other units.
        if (unit->type != Unit::Type::MINER || !MineCurrentMine(*unit)) {
            unit->Attack();
            Count(*unit, &Tally::attacks);
        }
    }
    if (Input::GetKey(KeyCode::F)) {
        // The moves unlock their achievements themselves when they happen.
        if (auto* zazuvevero = dynamic_cast<Zazuvevero*>(unit);
            zazuvevero && unit->type == Unit::Type::ZAZUVEVERO)
            zazuvevero->JumpAttack();
    }
    if (IsAtOrInFrontOfOwnWall(*unit)) {
        unit->Run(v.x * KEYBOARD_RUN_FACTOR * unit->runPower, v.y * KEYBOARD_RUN_FACTOR * unit->runPower,
                  true);
        // Run is called even with no key held, but just real movement counts as a step.
        if (v.sqrMagnitude() > 0.0f) Count(*unit, &Tally::moves);
    }
}

void Controls::Update() {
    // Frames still arrive while the time scale is 0, so a paused game must be turned away here.
    if (engine::Time::timeScale() == 0.0f || !UserInterface::instance) return;
    Unit* unit = ControlledUnit();
    Hud* hud = Hud::instance.Get();
    if (!unit || !hud || !hud->currentControls) return;

    // The vudarero's cooldown overlays come with its own kind, which has the two cooldowns.
    if (!engine::Application::isMobilePlatform()) return;

    // Cleared each frame and set again by a touch in the stick's area, so lifting the finger stops
    // the orders from FixedUpdate.
    isTouchingJoystick = false;
    const int count = Input::touchCount();
    const int halfWidth = Input::screenWidth() / 2;
    const int halfHeight = Input::screenHeight() / 2;
    for (int i = 0; i < count; ++i) {
        const engine::Touch touch = Input::GetTouch(i);
        if (IsRevorazo(unit->type)) {
            // The spear throw comes with the revorazo's own kind; the motion is still consumed.
            IsFireBall();
        } else if (unit->type == Unit::Type::ZAZUVEVERO && IsFireBall()) {
            if (auto* zazuvevero = dynamic_cast<Zazuvevero*>(unit)) zazuvevero->JumpAttack();
        }

        if (primaryButtonIsDown) {
            unit->Attack();
            Count(*unit, &Tally::attacks);
        } else if (secondaryButtonIsDown) {
            if (unit->type == Unit::Type::MINER) {
                MineCurrentMine(*unit);
            } else if (unit->type == Unit::Type::VUDARERO) {
                // The summon comes with the vudarero's own kind.
            } else {
                unit->Block();
                Count(*unit, &Tally::blocks);
            }
        }

        // The stick answers to one quarter of the screen: at 1920 by 1080, touches with x under
        // 960 and y under 540.
        if (touch.position.x < static_cast<float>(halfWidth) &&
            touch.position.y < static_cast<float>(halfHeight)) {
            if (touch.phase == engine::TouchPhase::BEGAN)
                joystickCurrentTouchOrigin = Vector3(touch.position);
            // MoveJoystick returns the offset before it is limited to the knob's range; that is
            // enough here, as just its angle is used.
            DetectJoystickPositions(MoveJoystick(touch));
            isTouchingJoystick = true;
        }
    }
}

// ---------------------------------------------------------------- the stick

Vector2 Controls::KeyboardVector() {
    // Later tests overwrite earlier ones, so A wins over D and S over W. Normalising keeps
    // diagonals from being faster: W with D gives about 0.71 on each axis.
    Vector2 v;
    if (Input::GetKey(KeyCode::D)) v.x = 1.0f;
    if (Input::GetKey(KeyCode::A)) v.x = -1.0f;
    if (Input::GetKey(KeyCode::W)) v.y = 1.0f;
    if (Input::GetKey(KeyCode::S)) v.y = -1.0f;
    return v.normalized();
}

Vector2 Controls::JoystickVector() const {
    const engine::GameObject* knob = joystick.Get();
    if (!knob) return {};
    const Vector3 local = knob->transform()->localPosition();
    Vector2 v{local.x - joystickOrigin.x, local.y - joystickOrigin.y};
    // Offsets longer than one local unit shrink to length 1, shorter ones keep their size: (3, 4)
    // becomes (0.6, 0.8), while (0.3, 0.4) stays.
    if (v.magnitude() > 1.0f) v = v.normalized();
    return v;
}

Vector2 Controls::MoveJoystick(const engine::Touch& touch) {
    engine::GameObject* knob = joystick.Get();
    if (!knob) return {};
    engine::Transform* t = knob->transform();
    const auto* parent = dynamic_cast<const engine::RectTransform*>(t->parent());
    Vector2 local{touch.position.x, touch.position.y};
    // The knob's position is relative to its parent, so the touch is converted into that space
    // first. If the conversion fails, the knob stays where it is and the offset is zero.
    if (parent && !parent->ScreenPointToLocalPoint(touch.position, local)) return {};
    const Vector2 offset{local.x - joystickOrigin.x, local.y - joystickOrigin.y};
    Vector2 placed = offset;
    // The knob stops at JOYSTICK_RANGE but keeps pointing toward the finger.
    if (offset.magnitude() > JOYSTICK_RANGE) placed = offset.normalized() * JOYSTICK_RANGE;
    t->SetLocalPosition({joystickOrigin.x + placed.x, joystickOrigin.y + placed.y, joystickOrigin.z});
    return offset;
}

// Records when the stick last pointed in certain directions; IsFireBall later compares these times
// to recognise a motion.
void Controls::DetectJoystickPositions(Vector2 dir) {
    const float a = std::atan2(dir.y, dir.x) * engine::Rad2Deg;
    const float now = engine::Time::time();
    const auto near = [a](float target) { return std::fabs(a - target) < STAMP_TOLERANCE; };
    // First match decides; up-right directions stamp nothing.
    if (near(-90.0f)) return;
    if (near(-45.0f)) {
        lastJoystickDownRightTime = now;
    } else if (near(-135.0f)) {
        lastJoystickDownLeftTime = now;
    } else if (near(-180.0f) || near(180.0f)) {
        lastJoystickLeftTime = now;
    } else if (near(15.0f) || near(45.0f)) {
        return;
    } else if (near(0.0f)) {
        lastJoystickRightTime = now;
    }
}

// Recognises a roll from a lower diagonal to the side, on either hand, while the primary button is
// down. With down-right stamped at 10.0, right at 10.2 and the time now 10.3, it matches if 0.3 is
// below FIREBALL_WINDOW. The window runs from the diagonal stamp, not from the sideways one.
bool Controls::IsFireBall() {
    if (!primaryButtonIsDown) return false;
    const float now = engine::Time::time();
    if (lastJoystickDownRightTime < lastJoystickRightTime &&
        now - lastJoystickDownRightTime < FIREBALL_WINDOW) {
        // Using up both stamps makes one motion count once: with both at 0 the strict comparison
        // fails until the stick is rolled again.
        lastJoystickDownRightTime = 0.0f;
        lastJoystickRightTime = 0.0f;
        return true;
    }
    if (lastJoystickDownLeftTime < lastJoystickLeftTime && now - lastJoystickDownLeftTime < FIREBALL_WINDOW) {
        lastJoystickDownLeftTime = 0.0f;
        lastJoystickLeftTime = 0.0f;
        return true;
    }
    return false;
}

// False means the unit is no miner, has no MinerAi or has no current mine. The space key then
// falls back to an attack, while the touch path ignores the result.
bool Controls::MineCurrentMine(Unit& unit) {
    auto* miner = dynamic_cast<Miner*>(&unit);
    auto* ai = miner ? dynamic_cast<MinerAi*>(miner->ai.get()) : nullptr;
    Mine* mine = ai ? ai->currentMine.Get() : nullptr;
    if (!mine) return false;
    miner->MineGold(mine);
    return true;
}

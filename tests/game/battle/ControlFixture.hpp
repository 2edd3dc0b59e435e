#pragma once
// A Skirmish battle under way, with the player's hands: fingers and the mouse posted through the
// input queue, units held still where a test puts them, and screen points of world places.

#include <string>
#include <vector>

#include "engine/core/Application.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "game/battle/ArcherControls.hpp"
#include "game/battle/Controls.hpp"
#include "game/battle/UserInterface.hpp"
#include "tests/game/battle/BattleFixture.hpp"

namespace battletest {

class ControlFixture : public BattleFixture {
protected:
    // A battle past its scroll, a second in: the starting units stand on the field, and the
    // first pointer-up on the background cannot pair with the clock's start as a double tap.
    void StartSkirmish() {
        LoadBattle();
        StartBattle();
        Steps(50);
    }

    UserInterface& Ui() { return *UserInterface::instance; }
    Hud& TheHud() { return *game->hud; }

    static engine::Vector2 ScreenOf(engine::Vector3 world) {
        const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    static engine::Vector3 WorldOf(engine::Vector2 screen) {
        return engine::Camera::main()->ScreenToWorldPoint(engine::Vector3(screen));
    }
    static float CameraX() { return engine::Camera::main()->transform()->position().x; }

    // The unit stays exactly where it is put: no forces, no formation moves.
    static void Hold(Unit* unit, engine::Vector3 at) {
        unit->SetPosition(at);
        if (engine::Rigidbody2D* body = unit->rigidbody2d.Get()) {
            body->SetPosition({at.x, at.y});
            body->SetVelocity({0.0f, 0.0f});
            body->simulated = false;
        }
    }

    Unit* FirstSoldier(Unit::Type type) {
        for (Unit* u : Soldiers(Friendly()))
            if (u->type == type) return u;
        ADD_FAILURE() << "no friendly " << engine::EnumToString(type);
        return nullptr;
    }

    // One friendly unit of the kind held at `at` on screen; every other friendly soldier held
    // far off to the left, so that nothing else is near a tap.
    Unit* Alone(Unit::Type type, engine::Vector3 at) {
        Unit* chosen = FirstSoldier(type);
        float x = at.x - 12.0f;
        for (Unit* u : Soldiers(Friendly())) {
            if (u == chosen) continue;
            Hold(u, {x, at.y, at.y});
            x -= 0.1f;
        }
        if (chosen) Hold(chosen, at);
        return chosen;
    }

    // A point on the field, right of the screen's middle, clear of the HUD.
    engine::Vector3 FieldPoint(float dx = 3.0f) const {
        return {CameraX() + dx, Game::MIDDLE_LINE, Game::MIDDLE_LINE};
    }

    // A tap: began in one frame and ended in the next.
    void Tap(engine::Vector2 screen, int finger = 1) {
        engine::InputQueue::TouchTap(finger, screen);
        Step(2);
    }
    void Click(engine::Vector2 screen) {
        engine::InputQueue::MouseClick(0, screen);
        Step(2);
    }

    // The screen centre of a HUD object.
    static engine::Vector2 ScreenCentreOf(engine::GameObject* object) {
        auto* rect = dynamic_cast<engine::RectTransform*>(object->transform());
        const engine::Vector3 world =
            rect ? rect->WorldPointOfRect({0.5f, 0.5f}) : object->transform()->position();
        engine::Canvas* canvas = engine::Canvas::FindCanvasOf(object->transform());
        return canvas ? canvas->WorldToScreenPoint(world) : engine::Vector2{world.x, world.y};
    }
};

}  // namespace battletest

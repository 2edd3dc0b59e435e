/*
 * Lets a sprite be picked up and dragged with the left mouse button. Start fetches the renderer,
 * whose bounds Update uses for the hit test, and isSelect carries the drag from one frame to the
 * next.
 */
#include "game/frontend/Example_move.hpp"

#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"

ENGINE_REGISTER(Example_move);

void Example_move::Reflect(engine::Reflector<Example_move>& r) {
    r.field("isSelect", &Example_move::isSelect);
}

void Example_move::Start() { sr = gameObject()->GetComponent<engine::SpriteRenderer>(); }

void Example_move::Update() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera || !sr) return;
    const engine::Vector3 mouse = camera->ScreenToWorldPoint(engine::Input::mousePosition());
    engine::Transform* t = transform();
    const engine::Vector3 position = t->position();
    if (engine::Input::GetMouseButtonDown(0)) {
        // Half the size on each side of the position: a sprite 2 wide at x = 3 takes presses from
        // x = 2 to 4.
        const engine::Vector3 half = sr->bounds().size() * 0.5f;
        // Edges count as inside.
        if (mouse.x >= position.x - half.x && mouse.x <= position.x + half.x &&
            mouse.y >= position.y - half.y && mouse.y <= position.y + half.y)
            isSelect = true;
    }
    // The release is tested before the move, so on that frame the sprite stays where it was last
    // put.
    if (engine::Input::GetMouseButtonUp(0)) {
        isSelect = false;
    } else if (isSelect) {
        // Dragged in the plane it lies in, so it stays in front of the camera.
        t->SetPosition({mouse.x, mouse.y, position.z});
    }
}

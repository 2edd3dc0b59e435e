#pragma once
// Base of the controls a pointer operates (Button, Toggle): whether it can be used, and how it
// looks in each state. The state is per control and follows every pointer at once, so two
// fingers on two buttons press both:
//   "Disabled"     not interactable (itself, or a CanvasGroup above it);
//   "Pressed"      a pointer that went down on it is still down and over it;
//   "Highlighted"  a pointer is over it (the mouse hovering, a finger resting);
//   "Normal"       otherwise.
// Transitions: COLOR_TINT fades the target graphic's tint to the state's colour (times
// colorMultiplier) over fadeDuration seconds of unscaled time; SPRITE_SWAP shows the state's
// sprite on the target Image (the normal sprite when the state has none).

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine {

namespace detail {
struct UiAccess;
}

ENGINE_ENUM(SelectableTransition, NONE, COLOR_TINT, SPRITE_SWAP)
ENGINE_ENUM(SelectionState, NORMAL, HIGHLIGHTED, PRESSED, DISABLED)

struct ColorBlock {
    ENGINE_RECORD(ColorBlock)

public:
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.95f, 0.95f, 0.95f, 1.0f};
    Color pressedColor{0.72f, 0.72f, 0.72f, 1.0f};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    static void Reflect(Reflector<ColorBlock>& r);
};

struct SpriteState {
    ENGINE_RECORD(SpriteState)

public:
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> disabledSprite;

    static void Reflect(Reflector<SpriteState>& r);
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
    ENGINE_TYPE(Selectable, Behaviour)

public:
    ~Selectable() override;

    bool interactable = true;
    SelectableTransition transition = SelectableTransition::COLOR_TINT;
    ColorBlock colors;
    SpriteState spriteState;
    // The graphic the transition changes; null: the graphic on the same object.
    Handle<Graphic> targetGraphic;

    // Interactable, and allowed by every CanvasGroup above it.
    bool IsInteractable() const;
    void SetInteractable(bool value) { interactable = value; }
    SelectionState currentSelectionState() const { return state; }
    // "Normal", "Highlighted", "Pressed" or "Disabled".
    std::string_view currentStateName() const;
    static std::string_view StateName(SelectionState s);
    // Whether some pointer holds it pressed.
    bool IsPressed() const;
    bool IsHighlighted() const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    static void Reflect(Reflector<Selectable>& r);

protected:
    friend struct detail::UiAccess;
    // Re-evaluates the state (once a frame, and after each event).
    virtual void RefreshState();

    void OnEnable() override;
    void OnDisable() override;

    Graphic* ResolvedTargetGraphic() const;
    SelectionState EvaluateState() const;
    void DoStateTransition(SelectionState s, bool instant);

private:
    struct PointerMark {
        int pointerId = 0;
        bool inside = false;
        bool down = false;
    };
    // Ten fingers and the mouse; a pointer beyond that leaves no mark.
    static constexpr int MAX_MARKS = 11;
    PointerMark* Mark(int pointerId);
    void DropIdleMarks();

    std::array<PointerMark, MAX_MARKS> marks{};
    int markCount = 0;
    SelectionState state = SelectionState::NORMAL;
    bool stateShown = false;  // a transition has been applied since it was enabled
};

}  // namespace engine

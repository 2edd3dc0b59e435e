/*
 * Tracks which pointers are over or holding a control and shows the result as one of four states.
 * The pointer handlers update a small fixed array of marks and then call RefreshState, which works
 * out the state and starts a colour fade or sprite swap when it differs from the one shown.
 * Enabling adds the object to the UI's shared list and shows its state at once; disabling takes it
 * out and returns the look to normal.
 */
#include "engine/ui/Selectable.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {

ENGINE_REGISTER(Selectable);

void ColorBlock::Reflect(Reflector<ColorBlock>& r) {
    r.field("normalColor", &ColorBlock::normalColor);
    r.field("highlightedColor", &ColorBlock::highlightedColor);
    r.field("pressedColor", &ColorBlock::pressedColor);
    r.field("disabledColor", &ColorBlock::disabledColor);
    r.field("colorMultiplier", &ColorBlock::colorMultiplier);
    r.field("fadeDuration", &ColorBlock::fadeDuration);
}

void SpriteState::Reflect(Reflector<SpriteState>& r) {
    r.field("highlightedSprite", &SpriteState::highlightedSprite);
    r.field("pressedSprite", &SpriteState::pressedSprite);
    r.field("disabledSprite", &SpriteState::disabledSprite);
}

// The shared list is given this pointer in OnEnable, so it must be taken out before the object is
// gone.
Selectable::~Selectable() { detail::Ui().selectables.Remove(this); }

void Selectable::Reflect(Reflector<Selectable>& r) {
    r.field("interactable", &Selectable::interactable);
    r.field("transition", &Selectable::transition);
    r.field("colors", &Selectable::colors);
    r.field("spriteState", &Selectable::spriteState);
    r.field("targetGraphic", &Selectable::targetGraphic);
    r.method("SetInteractable", &Selectable::SetInteractable);
}

std::string_view Selectable::StateName(SelectionState s) {
    switch (s) {
        case SelectionState::NORMAL:
            return "Normal";
        case SelectionState::HIGHLIGHTED:
            return "Highlighted";
        case SelectionState::PRESSED:
            return "Pressed";
        case SelectionState::DISABLED:
            return "Disabled";
    }
    // Reached only by a value outside the enum.
    return "Normal";
}

std::string_view Selectable::currentStateName() const { return StateName(state); }

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::GroupsAllowInteraction(transform());
}

// One pointer must be both down and inside. A press dragged off the control stops counting, and
// counts again if it slides back while held.
bool Selectable::IsPressed() const {
    return std::any_of(marks.begin(), marks.begin() + markCount,
                       [](const PointerMark& m) { return m.down && m.inside; });
}

// Also true while pressed, which is why EvaluateState asks for the press first.
bool Selectable::IsHighlighted() const {
    return std::any_of(marks.begin(), marks.begin() + markCount,
                       [](const PointerMark& m) { return m.inside; });
}

// Finds the pointer's mark or takes a free slot for it. The returned address is good only until
// DropIdleMarks, which may move marks to other slots.
Selectable::PointerMark* Selectable::Mark(int pointerId) {
    for (int i = 0; i < markCount; ++i)
        if (marks[static_cast<std::size_t>(i)].pointerId == pointerId)
            return &marks[static_cast<std::size_t>(i)];
    // With all slots taken a further pointer gets no mark, and callers must accept null; its
    // events then change nothing.
    if (markCount == MAX_MARKS) return nullptr;
    PointerMark& m = marks[static_cast<std::size_t>(markCount++)];
    m = PointerMark{pointerId, false, false};
    return &m;
}

void Selectable::DropIdleMarks() {
    int kept = 0;
    for (int i = 0; i < markCount; ++i) {
        const PointerMark& m = marks[static_cast<std::size_t>(i)];
        // Packs the kept marks to the front in order. The write index never passes the read index,
        // so no unread mark is lost: with an idle mark in slot 0 and an active one in slot 1, the
        // second moves to 0 and the count becomes 1.
        if (m.inside || m.down) marks[static_cast<std::size_t>(kept++)] = m;
    }
    markCount = kept;
}

void Selectable::OnEnable() {
    detail::Ui().selectables.Add(this);
    // Forces RefreshState to show the state even when it equals the stored one, and without a
    // fade.
    stateShown = false;
    RefreshState();
}

void Selectable::OnDisable() {
    detail::Ui().selectables.Remove(this);
    // Old marks must not survive, or the control could come back highlighted by a pointer that
    // left while it was disabled.
    markCount = 0;
    state = SelectionState::NORMAL;
    DoStateTransition(SelectionState::NORMAL, true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (PointerMark* m = Mark(e.pointerId)) m->down = true;
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    // A release from a pointer with no mark creates an idle one here, which the next call drops
    // again.
    if (PointerMark* m = Mark(e.pointerId)) m->down = false;
    DropIdleMarks();
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData& e) {
    if (PointerMark* m = Mark(e.pointerId)) m->inside = true;
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData& e) {
    if (PointerMark* m = Mark(e.pointerId)) m->inside = false;
    DropIdleMarks();
    RefreshState();
}

// The order sets the priority: disabled hides a press, and a press hides a highlight.
SelectionState Selectable::EvaluateState() const {
    if (!IsInteractable()) return SelectionState::DISABLED;
    if (IsPressed()) return SelectionState::PRESSED;
    if (IsHighlighted()) return SelectionState::HIGHLIGHTED;
    return SelectionState::NORMAL;
}

void Selectable::RefreshState() {
    const SelectionState now = EvaluateState();
    if (now == state && stateShown) return;
    // Read before stateShown is set below; the first showing jumps to its look, later ones fade.
    const bool instant = !stateShown;
    state = now;
    stateShown = true;
    DoStateTransition(now, instant);
}

Graphic* Selectable::ResolvedTargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::DoStateTransition(SelectionState s, bool instant) {
    Graphic* g = ResolvedTargetGraphic();
    if (!g) return;
    // A stored number that matches no transition is handled as COLOR_TINT.
    switch (detail::KnownEnum(this, "transition", transition, SelectableTransition::COLOR_TINT)) {
        case SelectableTransition::NONE:
            return;
        case SelectableTransition::COLOR_TINT: {
            Color c = colors.normalColor;
            if (s == SelectionState::HIGHLIGHTED) c = colors.highlightedColor;
            if (s == SelectionState::PRESSED) c = colors.pressedColor;
            if (s == SelectionState::DISABLED) c = colors.disabledColor;
            g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true, true);
            return;
        }
        case SelectableTransition::SPRITE_SWAP: {
            auto* image = dynamic_cast<Image*>(g);
            // Only an Image can take a sprite; another kind of graphic keeps its look.
            if (!image) return;
            // Stays null for NORMAL, and for a state with no sprite set, so the swap from an
            // earlier state is replaced by an empty one.
            std::shared_ptr<Sprite> swap;
            if (s == SelectionState::HIGHLIGHTED) swap = spriteState.highlightedSprite;
            if (s == SelectionState::PRESSED) swap = spriteState.pressedSprite;
            if (s == SelectionState::DISABLED) swap = spriteState.disabledSprite;
            image->SetOverrideSprite(std::move(swap));
            return;
        }
    }
}

}  // namespace engine

#pragma once
// Fades and gates a whole subtree: alpha multiplies down the tree (groups inside groups
// multiply), interactable off makes every selectable below it act disabled, blocksRaycasts
// off lets pointers pass through everything below it. ignoreParentGroups starts afresh from
// this group.

#include "engine/core/Behaviour.hpp"

namespace engine {

class RectTransform;

class CanvasGroup : public Behaviour {
    ENGINE_TYPE(CanvasGroup, Behaviour)

public:
    ~CanvasGroup() override;

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Alpha clamped to [0, 1] (NaN reads as 0).
    float effectiveAlpha() const;

    // Whether selectables at `t` may be used, as far as the groups at and above it say.
    static bool GroupsAllowInteraction(const Transform* t);
    // The alpha the groups at and above `t` give it.
    static float GroupAlpha(const Transform* t);

    static void Reflect(Reflector<CanvasGroup>& r);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    RectTransform* linkedRect = nullptr;
};

}  // namespace engine

#pragma once
// A sprite (or, without one, a plain rectangle of its colour) stretched over its rect.
//   SIMPLE  the whole sprite over the rect (preserveAspect fits it inside, around the pivot).
//   SLICED  a 9-slice: the sprite's borders keep their size, the middle stretches (borders
//           shrink evenly when the rect is smaller than they are).
//   FILLED  part of the sprite by fillAmount (0..1): HORIZONTAL from the left (fillOrigin 0)
//           or right (1), VERTICAL from the bottom (0) or top (1), RADIAL_360 a sweep around
//           the centre starting at the bottom (0), right (1), top (2) or left (3).
// Sizes in sprite pixels count as canvas units at 100 pixels per unit (a sprite's own
// pixelsPerUnit scales that), so SVGs rasterised at 2x keep their authored size.

#include <memory>

#include "engine/render/Sprite.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/LayoutInterfaces.hpp"

namespace engine {

ENGINE_ENUM(ImageType, SIMPLE, SLICED, FILLED)
ENGINE_ENUM(FillMethod, HORIZONTAL, VERTICAL, RADIAL_360)

class Image : public Graphic, public ILayoutElement {
    ENGINE_TYPE(Image, Graphic)

public:
    std::shared_ptr<Sprite> sprite;
    // "imageType" in content: "type" names the component there.
    ImageType imageType = ImageType::SIMPLE;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::HORIZONTAL;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    // Scales a sliced sprite's borders (2 draws them half as wide).
    float pixelsPerUnitMultiplier = 1.0f;

    // Shown instead of `sprite` while set (sprite-swap transitions use it).
    void SetOverrideSprite(std::shared_ptr<Sprite> s) { overrideSprite = std::move(s); }
    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    // fillAmount clamped to [0, 1] (NaN reads as 0).
    float effectiveFillAmount() const;
    void SetFillAmount(float amount) { fillAmount = amount; }

    float LayoutMin(int axis) const override;
    float LayoutPreferred(int axis) const override;
    bool IsLayoutActive() const override { return isActiveAndEnabled(); }

    void CheckForChanges() override;

    static void Reflect(Reflector<Image>& r);

protected:
    void OnPopulate(const UiDrawContext& context) override;

private:
    float UnitsPerPixel(const Sprite& s) const;
    Rect DrawRect(const Rect& rect, const Sprite* s) const;
    void PopulateSliced(const UiDrawContext& ctx, const Rect& rect, const Sprite& s) const;
    void PopulateFilled(const UiDrawContext& ctx, const Rect& rect, const Sprite* s) const;

    std::shared_ptr<Sprite> overrideSprite;
    const Sprite* seenSprite = nullptr;
    ImageType seenType = ImageType::SIMPLE;
};

}  // namespace engine

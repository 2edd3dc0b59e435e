/*
 * Ties a graphic to its RectTransform, runs its tint fade and prepares its drawing. Awake claims
 * the rect's single graphic slot, which is where the raycast walk finds it, and Unlink gives the
 * slot back. Enabling and disabling keep the shared list of graphics current and mark the layout.
 * DrawInto combines colour, tint and group alpha into a UiDrawContext for the subclass's
 * OnPopulate, which can add quads through AddRect.
 */
#include "engine/ui/Graphic.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/RenderBatch.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {

ENGINE_REGISTER(Graphic);

void UiDrawContext::AddRect(const Texture* texture, const Rect& local, const Rect& uv, Color c) const {
    // Each corner is transformed on its own, so a rotated or skewed rect stays exact. The order
    // runs around the rect from (xMin, yMin) by way of (xMax, yMin).
    const Vector2 corners[4] = {
        toBatch.ApplyVector({local.xMin(), local.yMin()}) + Vector2{toBatch.tx, toBatch.ty},
        toBatch.ApplyVector({local.xMax(), local.yMin()}) + Vector2{toBatch.tx, toBatch.ty},
        toBatch.ApplyVector({local.xMax(), local.yMax()}) + Vector2{toBatch.tx, toBatch.ty},
        toBatch.ApplyVector({local.xMin(), local.yMax()}) + Vector2{toBatch.tx, toBatch.ty}};
    batch.AddQuad(texture, corners, uv, c);
}

Graphic::Graphic() = default;

Graphic::~Graphic() {
    detail::Ui().graphics.Remove(this);
    Unlink();
}

void Graphic::Reflect(Reflector<Graphic>& r) {
    r.field("color", &Graphic::color);
    r.field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return detail::RectOf(this); }

Canvas* Graphic::canvas() const { return Canvas::FindCanvasOf(transform()); }

void Graphic::Unlink() {
    // Null when Awake never claimed a slot or an earlier call released it, so OnDestroy and the
    // destructor can both call this.
    if (!linkedRect) return;
    // The transform outlives its object's other components, so the link is still valid here.
    if (detail::UiAccess::graphic(*linkedRect) == this) detail::UiAccess::graphic(*linkedRect) = nullptr;
    linkedRect = nullptr;
}

void Graphic::Awake() {
    RectTransform* rt = rectTransform();
    if (!rt) {
        Log::ErrorOnce(
            GetType().name + " on '" + gameObject()->name() +
            "' needs a RectTransform (GameObject::CreateUI, or a \"RectTransform\" transform in content); "
            "it will not draw");
        return;
    }
    Graphic*& slot = detail::UiAccess::graphic(*rt);
    // The first graphic to wake keeps the slot. A later one leaves linkedRect null, so its Unlink
    // cannot clear the winner's slot.
    if (slot && slot != this) {
        Log::ErrorOnce("'" + gameObject()->name() + "' has a second graphic (" + GetType().name +
                       "); only its " + slot->GetType().name + " draws");
        return;
    }
    slot = this;
    linkedRect = rt;
    rt->EnsureUpToDate();
}

void Graphic::OnEnable() {
    detail::Ui().graphics.Add(this);
    SetLayoutDirty();
}

void Graphic::OnDisable() {
    detail::Ui().graphics.Remove(this);
    SetLayoutDirty();
}

void Graphic::OnDestroy() { Unlink(); }

void Graphic::SetLayoutDirty() {
    if (RectTransform* rt = rectTransform()) detail::MarkLayoutForRebuild(rt);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Read before the fade fields change, so a fade that interrupts another starts from the tint
    // reached so far, without a jump.
    const Color now = tint();
    if (!useAlpha) target.a = fadeTo.a;
    fadeFrom = now;
    fadeTo = target;
    fadeUnscaled = ignoreTimeScale;
    fadeStart = ignoreTimeScale ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
    fadeDuration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // The colour channels keep heading for the running fade's target, now over the new duration;
    // only alpha gets a new goal.
    Color target = fadeTo;
    target.a = std::isfinite(alpha) ? Mathf::Clamp01(alpha) : 0.0f;
    const Color now = tint();
    fadeFrom = now;
    fadeTo = target;
    fadeUnscaled = ignoreTimeScale;
    fadeStart = ignoreTimeScale ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
    fadeDuration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
}

Color Graphic::tint() const {
    // The fade is worked out from the clock on each read, so nothing has to advance it. For
    // example, 0.05 s into a 0.2 s fade t is 0.25, a quarter of the way from fadeFrom to fadeTo.
    if (fadeDuration <= 0.0f) return fadeTo;
    const double now = fadeUnscaled ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
    const float t = static_cast<float>((now - fadeStart) / fadeDuration);
    if (t >= 1.0f) return fadeTo;
    return Color::Lerp(fadeFrom, fadeTo, t);
}

bool Graphic::Raycast(Vector2 localPoint) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->rect().Contains(localPoint);
}

Rect Graphic::DrawBounds() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->rect() : Rect{};
}

void Graphic::DrawInto(RenderBatch& batch, const Affine2D& toBatch, float alpha, const Canvas& owner) {
    Color c = color * tint();
    c.a *= alpha;
    // Written as a negated test so that a NaN alpha is skipped too.
    if (!(c.a > 0.0f)) return;
    // The root of the area factor gives one scale for both axes: stretching by 2 and 8 has
    // determinant 16, so scale 4. The absolute value keeps mirrored graphics drawing.
    const float det = std::fabs(toBatch.Determinant());
    const float scale = std::isfinite(det) && det > 0.0f ? std::sqrt(det) : 0.0f;
    if (scale <= 0.0f) return;  // collapsed to nothing
    UiDrawContext ctx{batch, toBatch, owner.ApplyMaterial(c), owner, batch.pixelsPerUnit() * scale};
    OnPopulate(ctx);
}

}  // namespace engine

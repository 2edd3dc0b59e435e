#include "engine/skeleton/SkeletonGraphic.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/render/RenderBatch.hpp"

namespace engine {

ENGINE_REGISTER(SkeletonGraphic);

void SkeletonGraphic::Reflect(Reflector<SkeletonGraphic>& r) {
    r.field("skeletonDataAsset", &SkeletonGraphic::skeletonDataAsset);
    r.field("initialSkinName", &SkeletonGraphic::initialSkinName);
    r.field("startingAnimation", &SkeletonGraphic::startingAnimation);
    r.field("startingLoop", &SkeletonGraphic::startingLoop);
    r.field("timeScale", &SkeletonGraphic::timeScale);
    r.field("unscaledTime", &SkeletonGraphic::unscaledTime);
    r.field("scale", &SkeletonGraphic::scale);
}

void SkeletonGraphic::Awake() {
    Graphic::Awake();
    Initialize();
}

void SkeletonGraphic::OnEnable() {
    Graphic::OnEnable();
    if (!IsValid()) Initialize();
    instance.Register(this, &unscaledTime);
}

void SkeletonGraphic::OnDisable() {
    instance.Unregister();
    Graphic::OnDisable();
}

void SkeletonGraphic::OnCopied(const Component& source) {
    Graphic::OnCopied(source);
    instance.Reset();
}

void SkeletonGraphic::Initialize(bool overwrite) {
    if (IsValid() && !overwrite) return;
    instance.Build({skeletonDataAsset, initialSkinName, startingAnimation, startingLoop, timeScale},
                   gameObject()->name());
}

Rect SkeletonGraphic::DrawBounds() const {
    Vector2 lo, hi;
    if (!IsValid() || !skeleton()->GetBounds(lo, hi)) return Graphic::DrawBounds();
    return Rect(lo.x * scale, lo.y * scale, (hi.x - lo.x) * scale, (hi.y - lo.y) * scale);
}

bool SkeletonGraphic::Raycast(Vector2 localPoint) const { return DrawBounds().Contains(localPoint); }

void SkeletonGraphic::OnPopulate(const UiDrawContext& context) {
    if (!IsValid()) return;
    const Affine2D toBatch = context.toBatch * Affine2D::FromTRS({}, 0.0f, {scale, scale, 1.0f});
    for (const rig::RegionQuad& q : instance.Quads()) {
        const Texture* texture = instance.data()->TextureFor(q.image);
        if (!texture) continue;
        const Color c = context.color * q.tint;
        DrawVertex v[4];
        for (std::size_t i = 0; i < 4; ++i) {
            Vector3 p = toBatch.Apply(Vector3{q.corners[i].x, q.corners[i].y, 0.0f});
            v[i] = DrawVertex{{p.x, p.y}, q.uvs[i], c};
        }
        context.batch.AddQuad(texture, v);
    }
}

}  // namespace engine

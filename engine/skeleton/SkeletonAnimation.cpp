#include "engine/skeleton/SkeletonAnimation.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/render/RenderBatch.hpp"

namespace engine {

ENGINE_REGISTER(SkeletonAnimation);

void SkeletonAnimation::Reflect(Reflector<SkeletonAnimation>& r) {
    r.field("skeletonDataAsset", &SkeletonAnimation::skeletonDataAsset);
    r.field("initialSkinName", &SkeletonAnimation::initialSkinName);
    r.field("animationName", &SkeletonAnimation::animationName);
    r.field("loop", &SkeletonAnimation::loop);
    r.field("timeScale", &SkeletonAnimation::timeScale);
    r.field("unscaledTime", &SkeletonAnimation::unscaledTime);
    r.field("scale", &SkeletonAnimation::scale);
}

void SkeletonAnimation::Awake() { Initialize(); }

void SkeletonAnimation::OnCopied(const Component&) {
    // A copy builds its own skeleton and state; nothing of the original's is shared.
    instance.Reset();
}

void SkeletonAnimation::Initialize(bool overwrite) {
    if (valid() && !overwrite) return;
    instance.Build({skeletonDataAsset, initialSkinName, animationName, loop, timeScale},
                   gameObject()->name());
}

void SkeletonAnimation::OnRendererEnable() {
    if (!valid()) Initialize();
    instance.Register(this, &unscaledTime);
}

void SkeletonAnimation::OnRendererDisable() { instance.Unregister(); }

Vector3 SkeletonAnimation::SkeletonToWorld(Vector2 p) const {
    return transform()->TransformPoint(Vector3{p.x * scale, p.y * scale, 0.0f});
}

Bounds SkeletonAnimation::bounds() const {
    Vector2 lo, hi;
    if (!valid() || !skeleton()->GetBounds(lo, hi)) return Renderer::bounds();
    Bounds b(SkeletonToWorld(lo), Vector3{});
    b.Encapsulate(SkeletonToWorld({hi.x, lo.y}));
    b.Encapsulate(SkeletonToWorld(hi));
    b.Encapsulate(SkeletonToWorld({lo.x, hi.y}));
    return b;
}

void SkeletonAnimation::Draw(RenderBatch& batch) {
    if (!valid()) return;
    const Affine2D toWorld = transform()->localToWorld() * Affine2D::FromTRS({}, 0.0f, {scale, scale, 1.0f});
    for (const rig::RegionQuad& q : instance.Quads()) {
        const Texture* texture = instance.data()->TextureFor(q.image);
        if (!texture) continue;
        const Color c = ApplyMaterial(q.tint);
        DrawVertex v[4];
        for (std::size_t i = 0; i < 4; ++i) {
            Vector3 w = toWorld.Apply(Vector3{q.corners[i].x, q.corners[i].y, 0.0f});
            v[i] = DrawVertex{{w.x, w.y}, q.uvs[i], c};
        }
        batch.AddQuad(texture, v);
    }
}

}  // namespace engine

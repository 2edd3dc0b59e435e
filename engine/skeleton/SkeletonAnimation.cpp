#include "engine/skeleton/SkeletonAnimation.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/render/RenderBatch.hpp"

namespace engine {

ENGINE_REGISTER(SkeletonAnimation);

namespace {

// The skeletons that animate this frame, in the order they were enabled.
std::vector<Handle<SkeletonAnimation>>& Active() {
    static std::vector<Handle<SkeletonAnimation>> list;
    return list;
}

class SkeletonSystem : public EngineSystem {
public:
    explicit SkeletonSystem(const EngineOptions&) { Active().clear(); }
    ~SkeletonSystem() override { Active().clear(); }

    void AnimationUpdate() override {
        auto& list = Active();
        std::erase_if(list, [](const Handle<SkeletonAnimation>& h) { return !h; });
        // Pose every skeleton first, then let handlers act on a world where all are posed.
        snapshot.assign(list.begin(), list.end());
        for (auto& h : snapshot) {
            SkeletonAnimation* s = h.Get();
            if (!s || !s->isActiveAndEnabled()) continue;
            float dt = s->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
            detail::Guarded(s, "skeleton update", [&] { s->AdvanceAndApply(dt); });
        }
        for (auto& h : snapshot)
            if (SkeletonAnimation* s = h.Get())
                detail::Guarded(s, "skeleton event", [&] { s->DispatchEvents(); });
    }

private:
    std::vector<Handle<SkeletonAnimation>> snapshot;
};

ENGINE_REGISTER_SYSTEM(SkeletonSystem, 61);

}  // namespace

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
    skeletonInstance.reset();
    stateInstance.reset();
}

void SkeletonAnimation::Initialize(bool overwrite) {
    if (valid() && !overwrite) return;
    skeletonInstance.reset();
    stateInstance.reset();
    if (!skeletonDataAsset || !skeletonDataAsset->data()) {
        Log::ErrorOnce("SkeletonAnimation on '" + gameObject()->name() + "' has no skeleton data");
        return;
    }
    skeletonInstance = std::make_unique<Skeleton>(skeletonDataAsset->data());
    if (!initialSkinName.empty() && !skeletonInstance->SetSkin(initialSkinName))
        Log::Error("SkeletonAnimation on '" + gameObject()->name() + "': no skin '" + initialSkinName + "'");
    skeletonInstance->SetToSetupPose();
    stateInstance = std::make_unique<AnimationState>(skeletonDataAsset->stateData());
    stateInstance->timeScale = timeScale;
    if (!animationName.empty() && !stateInstance->SetAnimation(0, animationName, loop))
        Log::Error("SkeletonAnimation on '" + gameObject()->name() + "': no animation '" + animationName + "'");
    stateInstance->Apply(*skeletonInstance);
    skeletonInstance->UpdateWorldTransform();
}

void SkeletonAnimation::AdvanceAndApply(float frameDelta) {
    if (!valid()) return;
    stateInstance->Update(frameDelta);
    stateInstance->Apply(*skeletonInstance);
    skeletonInstance->UpdateWorldTransform();
}

void SkeletonAnimation::DispatchEvents() {
    if (stateInstance) stateInstance->DispatchQueuedEvents();
}

void SkeletonAnimation::OnRendererEnable() {
    Active().emplace_back(this);
    if (!valid()) Initialize();
}

void SkeletonAnimation::OnRendererDisable() {
    auto& list = Active();
    std::erase_if(list, [this](const Handle<SkeletonAnimation>& h) { return h.Get() == this || !h; });
}

Vector3 SkeletonAnimation::SkeletonToWorld(Vector2 p) const {
    return transform()->TransformPoint(Vector3{p.x * scale, p.y * scale, 0.0f});
}

Bounds SkeletonAnimation::bounds() const {
    Vector2 lo, hi;
    if (!valid() || !skeletonInstance->GetBounds(lo, hi)) return Renderer::bounds();
    Bounds b(SkeletonToWorld(lo), Vector3{});
    b.Encapsulate(SkeletonToWorld({hi.x, lo.y}));
    b.Encapsulate(SkeletonToWorld(hi));
    b.Encapsulate(SkeletonToWorld({lo.x, hi.y}));
    return b;
}

void SkeletonAnimation::Draw(RenderBatch& batch) {
    if (!valid()) return;
    skeletonInstance->GetRegionQuads(quads);
    const Affine2D toWorld = transform()->localToWorld() * Affine2D::FromTRS({}, 0.0f, {scale, scale, 1.0f});
    for (const RegionQuad& q : quads) {
        const Texture* texture = skeletonDataAsset->TextureFor(q.image);
        if (!texture) continue;
        Color c = ApplyMaterial(q.tint);
        DrawVertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vector3 w = toWorld.Apply(Vector3{q.corners[static_cast<std::size_t>(i)].x,
                                              q.corners[static_cast<std::size_t>(i)].y, 0.0f});
            v[i] = DrawVertex{{w.x, w.y}, q.uvs[static_cast<std::size_t>(i)], c};
        }
        batch.AddQuad(texture, v);
    }
}

}  // namespace engine

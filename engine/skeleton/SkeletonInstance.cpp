#include "engine/skeleton/SkeletonInstance.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/internal/World.hpp"
#include "engine/render/RenderSystem.hpp"

namespace engine::rig {
namespace {

struct Entry {
    Handle<Behaviour> owner;
    SkeletonInstance* instance;
    const bool* unscaledTime;
};

// The skeletons that animate, in the order they joined.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

class SkeletonSystem : public EngineSystem {
public:
    explicit SkeletonSystem(const EngineOptions&) { Entries().clear(); }
    ~SkeletonSystem() override { Entries().clear(); }

    void AnimationUpdate() override {
        auto& entries = Entries();
        std::erase_if(entries, [](const Entry& e) { return !e.owner; });
        // Pose every skeleton first, then let handlers act on a world where all are posed.
        snapshot.assign(entries.begin(), entries.end());
        // With a device that draws nothing (headless), nobody sees a pose: time, attachments and
        // events go on, and a skeleton is posed only when game code reads or changes its bones.
        const RenderSystem* render = RenderSystem::instance();
        const bool pose = !render || render->device().drawsPixels();
        for (auto& e : snapshot) {
            Behaviour* owner = e.owner.Get();
            if (!owner || !owner->isActiveAndEnabled()) continue;
            float dt = *e.unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
            detail::Guarded(owner, "skeleton update", [&] { e.instance->Advance(dt, pose); });
        }
        for (auto& e : snapshot) {
            // A handler may have destroyed a later skeleton's owner: check before each.
            if (Behaviour* owner = e.owner.Get())
                detail::Guarded(owner, "skeleton event", [&] { e.instance->DispatchEvents(); });
        }
    }

private:
    std::vector<Entry> snapshot;
};

ENGINE_REGISTER_SYSTEM(SkeletonSystem, SKELETONS);

}  // namespace

SkeletonInstance::~SkeletonInstance() { Unregister(); }

void SkeletonInstance::Build(const Settings& settings, const std::string& ownerName) {
    Reset();
    if (!settings.data || !settings.data->data()) {
        Log::ErrorOnce("Skeleton on '" + ownerName + "' has no skeleton data");
        return;
    }
    dataAsset = settings.data;
    skeletonInstance = std::make_unique<Skeleton>(dataAsset->data());
    if (!settings.skin.empty() && !skeletonInstance->SetSkin(settings.skin))
        Log::Error("Skeleton on '" + ownerName + "': no skin '" + settings.skin + "'");
    skeletonInstance->SetToSetupPose();
    stateInstance = std::make_unique<AnimationState>(dataAsset->stateData());
    stateInstance->timeScale = settings.timeScale;
    if (!settings.animation.empty() && !stateInstance->SetAnimation(0, settings.animation, settings.loop))
        Log::Error("Skeleton on '" + ownerName + "': no animation '" + settings.animation + "'");
    stateInstance->Apply(*skeletonInstance);
    skeletonInstance->UpdateWorldTransform();
}

void SkeletonInstance::Reset() {
    stateInstance.reset();
    skeletonInstance.reset();
    dataAsset.reset();
    quads.clear();
}

void SkeletonInstance::Advance(float delta, bool pose) {
    if (!valid()) return;
    if (!pose) skeletonInstance->ForgetOwedPose();
    stateInstance->Update(delta);
    if (!pose) {
        // Attachments now (the next frame's changes build on them); bones when someone reads them.
        stateInstance->ApplyAttachments(*skeletonInstance);
        skeletonInstance->OwePose(*stateInstance);
        return;
    }
    stateInstance->Apply(*skeletonInstance);
    skeletonInstance->UpdateWorldTransform();
}

void SkeletonInstance::DispatchEvents() {
    if (stateInstance) stateInstance->DispatchQueuedEvents();
}

const std::vector<RegionQuad>& SkeletonInstance::Quads() {
    if (valid())
        skeletonInstance->GetRegionQuads(quads);
    else
        quads.clear();
    return quads;
}

void SkeletonInstance::Register(Behaviour* owner, const bool* unscaledTime) {
    if (registered) return;
    Entries().push_back({Handle<Behaviour>(owner), this, unscaledTime});
    registered = true;
}

void SkeletonInstance::Unregister() {
    if (!registered) return;
    std::erase_if(Entries(), [this](const Entry& e) { return e.instance == this; });
    registered = false;
}

}  // namespace engine::rig

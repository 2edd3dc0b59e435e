#pragma once
// Fixed attachments for a skeleton: when it starts, each row shows its attachment in its slot,
// in order (a later row for the same slot wins).

#include <string>
#include <vector>

#include "engine/core/Core.hpp"

class SkeletalSlots : public engine::Behaviour {
    ENGINE_TYPE(SkeletalSlots, engine::Behaviour)

public:
    struct SlotSettings {
        ENGINE_RECORD_NAMED(SlotSettings, "SkeletalSlots.SlotSettings")
    public:
        std::string slot;
        std::string attachment;

        static void Reflect(engine::Reflector<SlotSettings>& r);
    };

    std::vector<SlotSettings> skeletalSlots;

    static void Reflect(engine::Reflector<SkeletalSlots>& r);

protected:
    void Start() override;
};

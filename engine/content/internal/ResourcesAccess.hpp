#pragma once
// The engine's way to the parts of Resources that only the frame loop uses.

#include "engine/content/Resources.hpp"

namespace engine {

struct ResourcesAccess {
    static void ProcessAsyncLoads() { Resources::ProcessAsyncLoads(); }
};

}  // namespace engine

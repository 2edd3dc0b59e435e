#pragma once
// Engine-internal: writes object trees back to JSON in the template format.

#include "engine/core/GameObject.hpp"
#include "engine/data/Json.hpp"

namespace engine::content {

// The tree as JSON in the template format (nested instances come out flattened).
Json SerializeTree(const GameObject* root);

}  // namespace engine::content

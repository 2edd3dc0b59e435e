/*
 * Forwards a component's transform, name and tag queries to its game object, so an owner must be
 * set before they are called.
 */
#include "engine/core/Component.hpp"

#include "engine/core/GameObject.hpp"

namespace engine {

Transform* Component::transform() const { return owner->transform(); }

const std::string& Component::name() const { return owner->name(); }

const std::string& Component::tag() const { return owner->tag(); }

bool Component::CompareTag(std::string_view t) const { return owner->CompareTag(t); }

}  // namespace engine

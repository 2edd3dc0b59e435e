#pragma once
// Engine-internal: the trigger pairs that overlap, and the delivery of OnTriggerEnter2D and
// OnTriggerExit2D to the behaviours of both objects. Events found during a step are queued
// and delivered after it; every target is reached through a handle and checked before each
// call, because callbacks may destroy objects, disable colliders or add bodies. A side that
// was told of an enter is told of the exit exactly once.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Handle.hpp"

namespace engine {
class Collider2D;
}

namespace engine::detail {

class TriggerContacts {
public:
    // Instance ids of the two colliders, the lower first.
    using Key = std::pair<int, int>;
    struct Overlap {
        Collider2D* first = nullptr;  // the one with the lower id
        Collider2D* second = nullptr;
    };

    // Takes this step's overlapping pairs: pairs that stopped queue an exit, new pairs an enter.
    void Update(const std::map<Key, Overlap>& now);
    // Delivers the queued events in order. Never nested.
    void Dispatch();
    // The collider leaves the world (disabled, deactivated, destroyed): its pairs end. With
    // `notify` the exits are delivered at once, while the collider still exists.
    void Remove(int colliderId, bool notify);
    // Forgets everything without callbacks.
    void Clear();

    std::size_t pairCount() const { return pairs.size(); }

private:
    struct Pair {
        Handle<Collider2D> first, second;
        Handle<GameObject> firstObject, secondObject;
        int firstId = 0, secondId = 0;
        bool touching = true;  // still in the pair map
        bool firstEntered = false, secondEntered = false;
        bool Involves(int id) const { return firstId == id || secondId == id; }
    };
    struct Event {
        std::shared_ptr<Pair> pair;
        bool enter = false;
    };

    void DeliverEnter(Pair& pair);
    void DeliverExit(Pair& pair);
    // Tells every enabled behaviour of `target` about `other`. An enter stops once the pair ends.
    void Tell(const Handle<GameObject>& target, const Handle<Collider2D>& other, const Pair& pair,
              bool enter);

    std::map<Key, std::shared_ptr<Pair>> pairs;
    std::vector<Event> queue;
    bool dispatching = false;
};

}  // namespace engine::detail

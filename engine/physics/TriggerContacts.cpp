/*
 * Turns the overlaps found in each step into enter and exit calls on the behaviours of both
 * objects. Update compares the new overlaps with the remembered pairs and queues the differences;
 * Dispatch delivers them afterwards. Queue and map share each Pair, so clearing its touching flag
 * also silences an enter still queued. The two entered flags ensure that a side hears an exit only
 * after its enter was begun.
 */
#include "engine/physics/internal/TriggerContacts.hpp"

#include "engine/core/internal/World.hpp"
#include "engine/physics/Collider2D.hpp"

namespace engine::detail {

// With A-B remembered and B-C, C-D passed in, this queues an exit for A-B and enters for the other
// two. A pair in both sets queues nothing.
void TriggerContacts::Update(const std::map<Key, Overlap>& now) {
    // Exits first: a pair that ends and another that begins in one step read in that order.
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (now.count(it->first)) {
            ++it;
            continue;
        }
        it->second->touching = false;
        queue.push_back({it->second, false});
        it = pairs.erase(it);
    }
    for (const auto& [key, overlap] : now) {
        if (pairs.count(key)) continue;
        auto pair = std::make_shared<Pair>();
        pair->first = overlap.first;
        pair->second = overlap.second;
        pair->firstObject = overlap.first->gameObject();
        pair->secondObject = overlap.second->gameObject();
        pair->firstId = key.first;
        pair->secondId = key.second;
        pairs.emplace(key, pair);
        queue.push_back({pair, true});
    }
}

void TriggerContacts::Dispatch() {
    // A nested call from a callback returns here; the outer loop carries on with the queue.
    if (dispatching) return;
    dispatching = true;
    // Removals during delivery never add events, so the queue only shrinks to empty here.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // The copy keeps the pair alive even if a callback empties the queue through Clear.
        std::shared_ptr<Pair> pair = queue[i].pair;
        if (queue[i].enter)
            DeliverEnter(*pair);
        else
            DeliverExit(*pair);
    }
    queue.clear();
    dispatching = false;
}

void TriggerContacts::Remove(int colliderId, bool notify) {
    // Pairs are gathered and erased before any callback runs, so a callback that removes another
    // collider cannot invalidate the loop over the map.
    std::vector<std::shared_ptr<Pair>> ended;
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (!it->second->Involves(colliderId)) {
            ++it;
            continue;
        }
        it->second->touching = false;
        ended.push_back(it->second);
        it = pairs.erase(it);
    }
    // An exit already queued must go out now too: later the collider may be gone.
    for (const Event& e : queue)
        if (!e.enter && e.pair->Involves(colliderId)) ended.push_back(e.pair);
    for (auto& pair : ended) {
        if (notify) {
            DeliverExit(*pair);
        } else {
            // With the flags down, an exit still queued for this pair tells nobody.
            pair->firstEntered = false;
            pair->secondEntered = false;
        }
    }
}

void TriggerContacts::Clear() {
    for (auto& [key, pair] : pairs) pair->touching = false;
    pairs.clear();
    queue.clear();
}

void TriggerContacts::DeliverEnter(Pair& pair) {
    if (!pair.touching || !pair.first || !pair.second) return;
    // Set before the call: if the callback ends the pair, the first side still gets its exit, and
    // the second, never entered, gets neither call.
    pair.firstEntered = true;
    Tell(pair.firstObject, pair.second, pair, true);
    if (!pair.touching) return;
    pair.secondEntered = true;
    Tell(pair.secondObject, pair.first, pair, true);
}

void TriggerContacts::DeliverExit(Pair& pair) {
    // Cleared before the calls, so that an exit caused by a callback is not told twice.
    const bool toFirst = pair.firstEntered;
    const bool toSecond = pair.secondEntered;
    pair.firstEntered = false;
    pair.secondEntered = false;
    if (toFirst) Tell(pair.firstObject, pair.second, pair, false);
    if (toSecond) Tell(pair.secondObject, pair.first, pair, false);
}

void TriggerContacts::Tell(const Handle<GameObject>& target, const Handle<Collider2D>& other,
                           const Pair& pair, bool enter) {
    GameObject* go = target.Get();
    if (!go) return;
    // Callbacks may add or destroy components, so the list is fixed first and each handle is
    // resolved again just before its call.
    std::vector<Handle<Behaviour>> receivers;
    for (const auto& c : go->Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
    for (const auto& h : receivers) {
        if (enter && !pair.touching) return;
        Collider2D* o = other.Get();
        if (!o) return;
        Behaviour* b = h.Get();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (enter)
            BehaviourAccess::TriggerEnter(*b, o);
        else
            BehaviourAccess::TriggerExit(*b, o);
    }
}

}  // namespace engine::detail

#pragma once
// Behaviour: a component with an enabled flag, the frame callbacks, named timers and routines.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"

namespace engine {

class Collider2D;
class Routine;

// Identifies one started routine; 0 means "none".
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

class Behaviour : public Component {
    ENGINE_TYPE(Behaviour, Component)

public:
    Behaviour();
    ~Behaviour() override;

    bool enabled() const { return isEnabled; }
    // Fires OnEnable / OnDisable at once when the object is active.
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Named timers on scaled time. The name is a method registered in Reflect. They keep
    // running while the object is inactive and end when the behaviour is destroyed.
    void Invoke(std::string_view methodName, float delay);
    void InvokeRepeating(std::string_view methodName, float delay, float period);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view methodName) const;

    // Routines run until their first wait at once, then resume from the frame loop. They are
    // refused on an inactive object and stop when the behaviour is disabled or destroyed.
    RoutineId StartCoroutine(Routine routine);
    RoutineId StartCoroutine(std::string name, Routine routine);
    // Starts a registered routine-returning method by name; the routine takes that name.
    RoutineId StartCoroutine(std::string_view methodName);
    void StopCoroutine(RoutineId id);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}

private:
    friend struct BehaviourAccess;
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    bool enableDelivered = false;  // OnEnable delivered and OnDisable not yet
    bool live = false;             // in the frame loop's lists
    bool destroyedNotified = false;
    bool pendingStart = false;
    std::size_t listIndex = 0;
};

}  // namespace engine

#pragma once
// Base of every operation that completes on a later frame (scene loads, content
// loads, web requests). Routines await them; the engine polls them on the main thread.

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    virtual bool isDone() const = 0;
    // 0 to 1; operations that cannot tell report 0 until done, then 1.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

}  // namespace engine

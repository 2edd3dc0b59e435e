/*
 * Lets a coroutine say what it waits for without knowing who resumes it. Each co_await goes
 * through an await_transform overload of the promise, which writes a WaitRequest into the promise
 * and suspends; the code that drives the coroutine reads that request to decide when to resume. A
 * Routine owns its coroutine frame and destroys it, unless Release has passed the handle on.
 * Awaiting a type without a matching overload does not compile.
 */
#pragma once
// Routines: C++20 coroutines hosted by a behaviour and resumed by the frame loop.
//
//     engine::Routine Fade() {
//         while (alpha > 0) {
//             alpha -= engine::Time::deltaTime();
//             co_await engine::NextFrame{};
//         }
//         co_await engine::WaitForSeconds{0.5f};
//         co_await engine::WaitUntil{[this] { return ready; }};
//         co_await LoadNext();          // another routine: runs to its end first (an empty
//                                       // Routine{} is already over: no wait at all)
//         co_await someAsyncOperation;  // a scene load, content load or web request
//     }
//     StartCoroutine(Fade());

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/AsyncOperation.hpp"

namespace engine {

struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitForSeconds {
    float seconds = 0.0f;
};
struct WaitForSecondsRealtime {
    float seconds = 0.0f;
};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

class Routine;

namespace detail {

enum class WaitKind { NONE, NEXT_FRAME, END_OF_FRAME, SCALED_UNTIL, REAL_UNTIL, PREDICATE, ASYNC, NESTED };

// Only the fields that belong to kind carry meaning. Each overload assigns an empty request first,
// which also frees the predicate or operation held for the previous wait.
struct WaitRequest {
    WaitKind kind = WaitKind::NONE;
    double until = 0.0;
    std::function<bool()> predicate;
    std::shared_ptr<const AsyncOperation> ownedOperation;
    // Does not own the operation; ownedOperation keeps it alive when the routine awaited a shared
    // pointer.
    const AsyncOperation* operation = nullptr;
    std::coroutine_handle<> nested;
};

double ScaledNow();
double RealNow();

// Awaiting another routine suspends until it ends; awaiting one that holds nothing (empty,
// moved from) does not suspend at all.
struct NestedAwait {
    bool nothingToRun = false;
    bool await_ready() const noexcept { return nothingToRun; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Nothing in the body runs until the first resume, so whatever the coroutine takes by
        // reference must still be alive then.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Staying suspended at the end keeps the frame, so error can still be read from the
        // promise. The frame has to be destroyed explicitly.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // The exception is kept here and does not come out of resume(); the coroutine then goes on
        // to its final suspend.
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(NextFrame) {
            wait = {};
            wait.kind = detail::WaitKind::NEXT_FRAME;
            return {};
        }
        std::suspend_always await_transform(WaitForEndOfFrame) {
            wait = {};
            wait.kind = detail::WaitKind::END_OF_FRAME;
            return {};
        }
        std::suspend_always await_transform(WaitForSeconds w) {
            wait = {};
            wait.kind = detail::WaitKind::SCALED_UNTIL;
            // The deadline is fixed when the co_await is reached: WaitForSeconds{0.5f} at scaled
            // time 10.0 gives until = 10.5. It must be compared with the same clock, as REAL_UNTIL
            // counts on RealNow.
            wait.until = detail::ScaledNow() + w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitForSecondsRealtime w) {
            wait = {};
            wait.kind = detail::WaitKind::REAL_UNTIL;
            wait.until = detail::RealNow() + w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitUntil w) {
            wait = {};
            wait.kind = detail::WaitKind::PREDICATE;
            wait.predicate = std::move(w.predicate);
            return {};
        }
        std::suspend_always await_transform(WaitWhile w) {
            wait = {};
            wait.kind = detail::WaitKind::PREDICATE;
            // Inverted so that one PREDICATE kind serves both waits: true means the routine may go
            // on.
            wait.predicate = [p = std::move(w.predicate)] { return !p(); };
            return {};
        }
        std::suspend_always await_transform(const AsyncOperation& op) {
            wait = {};
            wait.kind = detail::WaitKind::ASYNC;
            // Only the address is kept, so the operation must outlive the wait.
            wait.operation = &op;
            return {};
        }
        template <class Op>
        requires std::is_base_of_v<AsyncOperation, Op> std::suspend_always await_transform(
            std::shared_ptr<Op> op) {
            wait = {};
            wait.kind = detail::WaitKind::ASYNC;
            // The raw pointer has to be read before the move empties op.
            wait.operation = op.get();
            wait.ownedOperation = std::move(op);
            return {};
        }
        detail::NestedAwait await_transform(Routine&& child);
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // True as long as a frame is held, even if the coroutine has already run to its end.
    bool valid() const { return static_cast<bool>(handle); }
    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle, {}); }

private:
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// Release takes the frame away from child, whose destructor would otherwise destroy it before it
// ran. The raw handle in wait.nested frees nothing by itself, so whoever picks it up becomes the
// owner. An empty child leaves wait untouched, as no suspension follows.
inline detail::NestedAwait Routine::promise_type::await_transform(Routine&& child) {
    if (!child.valid()) return {true};
    wait = {};
    wait.kind = detail::WaitKind::NESTED;
    wait.nested = child.Release();
    return {false};
}

}  // namespace engine

#pragma once
// ENGINE_ASSERT checks the engine's own invariants (a list index that must match, a handle that
// must not be null) in Debug and sanitizer builds; Release builds compile it out and do not
// evaluate the condition. It is never for content or player input: those are logged and handled.
// The code after an assertion still copes with the broken case, as a Release build must.

namespace engine {

// What a failed assertion does. The default logs the failure and aborts; tests install one that
// records it and returns, so the code goes on as in a Release build.
using AssertHandler = void (*)(const char* condition, const char* message, const char* file, int line);
// Returns the handler it replaces; null restores the default.
AssertHandler SetAssertHandler(AssertHandler handler);

namespace detail {
void AssertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace detail

}  // namespace engine

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_ASSERT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_ASSERT_SANITIZED 1
#endif
#endif

#if !defined(NDEBUG) || defined(ENGINE_ASSERT_SANITIZED)
#define ENGINE_ASSERTS_ENABLED 1
#define ENGINE_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0)   \
                 : ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
#define ENGINE_ASSERTS_ENABLED 0
#define ENGINE_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif

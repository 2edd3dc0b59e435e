#include "engine/core/Assert.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

// Straight to stderr: the log's sinks may be part of what broke.
void AbortOnFailure(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "Engine invariant broken: %s (%s) at %s:%d\n", message, condition, file, line);
    std::fflush(stderr);
    std::abort();
}

std::atomic<AssertHandler> handler{&AbortOnFailure};

}  // namespace

AssertHandler SetAssertHandler(AssertHandler h) { return handler.exchange(h ? h : &AbortOnFailure); }

void detail::AssertFailed(const char* condition, const char* message, const char* file, int line) {
    handler.load()(condition, message, file, line);
}

}  // namespace engine

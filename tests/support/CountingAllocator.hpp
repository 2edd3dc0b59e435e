#pragma once
// Replaces the global operator new and delete of a test binary with ones that count, for tests
// that a warmed-up frame allocates nothing. Include it in exactly one source of a test binary:
// the replacements apply to the whole program.
//
//     testsupport::allocationCount = 0;
//     testsupport::countingAllocations = true;
//     RunAFrame();
//     testsupport::countingAllocations = false;
//     EXPECT_EQ(testsupport::allocationCount.load(), 0);

#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {

inline std::atomic<bool> countingAllocations{false};
inline std::atomic<long> allocationCount{0};

namespace detail {
inline void* CountedAllocate(std::size_t size) noexcept {
    if (countingAllocations.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace detail

}  // namespace testsupport

// The whole family, so that every new and delete pair matches. They pair malloc with free,
// which g++ cannot see through a replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* memory = testsupport::detail::CountedAllocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = testsupport::detail::CountedAllocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return testsupport::detail::CountedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return testsupport::detail::CountedAllocate(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

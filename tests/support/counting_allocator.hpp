#pragma once
// Counts heap allocations of the program that includes this header (once, in
// one source file): `allocations` goes up by one per allocation. Under the
// address sanitizer, which owns the allocator, it counts through the
// sanitizer's hooks instead.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace Halvenmark::Fennick::Testing {
inline std::atomic<long> allocations{0};
}  // namespace Halvenmark::Fennick::Testing

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*));
namespace Halvenmark::Fennick::Testing::Detail {
inline void onMalloc(const volatile void*, std::size_t) { ++allocations; }
inline void onFree(const volatile void*) {}
[[maybe_unused]] inline const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace Halvenmark::Fennick::Testing::Detail
#else
// This header is the allocator: malloc and free pair up by construction.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++Halvenmark::Fennick::Testing::allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

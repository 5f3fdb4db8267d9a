#include "bench/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// The C library's own allocator, which the counting functions forward to.
// operator new calls malloc (aligned new calls aligned_alloc), so it is
// counted once, here.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

// Constant-initialised: allocations made before static constructors run
// are counted too.
std::atomic<std::uint64_t> allocationCount{0};

void Count() { allocationCount.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

std::uint64_t Allocations() { return allocationCount.load(std::memory_order_relaxed); }

extern "C" {

void* malloc(std::size_t size) noexcept {
    Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    Count();
    return __libc_calloc(count, size);
}

// Growing or moving a block takes memory as a fresh allocation does;
// realloc(p, 0) only frees.
void* realloc(void* p, std::size_t size) noexcept {
    if (size != 0 || !p) Count();
    return __libc_realloc(p, size);
}

void free(void* p) noexcept { __libc_free(p); }

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // A power of two and a multiple of the size of a pointer, as the C library checks.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(std::size_t size) noexcept {
    Count();
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
    Count();
    return __libc_pvalloc(size);
}

}  // extern "C"

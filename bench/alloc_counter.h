#pragma once
// Counts heap allocations for benchmarks that must show a steady state allocates nothing.
//
// Include it in exactly one source file of a benchmark program, and link the program with
// triform_bench_count_allocations() (bench/CMakeLists.txt). The header defines the C allocator's
// entry points (malloc, calloc, realloc, posix_memalign, aligned_alloc, memalign, valloc, free)
// in the program itself; the program exports them, so every shared library it loads (the C++
// runtime, Bullet, Detour, SDL) allocates through them too. Each counts and hands the call on
// to the C library's own allocator. operator new and delete (every form) are replaced as well,
// and go through the same malloc, so an allocation is counted once whoever makes it. Read the
// totals around the code under test:
//
//   const auto before = bench::Allocations();
//   engine.Step();
//   const auto made = bench::Allocations() - before;

#include <errno.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {

namespace detail {
inline std::atomic<std::uint64_t> g_allocations{0};
inline std::atomic<std::uint64_t> g_bytes{0};
inline std::atomic<void (*)(std::size_t)> g_hook{nullptr};
inline void Count(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    if (auto hook = g_hook.load(std::memory_order_relaxed)) hook(size);
}
}  // namespace detail

// Allocations since the program started, by anyone in the process: every call that may take
// new memory (realloc included).
inline std::uint64_t Allocations() {
    return detail::g_allocations.load(std::memory_order_relaxed);
}
inline std::uint64_t AllocatedBytes() {
    return detail::g_bytes.load(std::memory_order_relaxed);
}

// Called with the size of every allocation counted from now on (nullptr: none). The hook runs
// inside malloc: it must not allocate, or must guard itself against being re-entered.
inline void SetAllocationHook(void (*hook)(std::size_t)) {
    detail::g_hook.store(hook, std::memory_order_relaxed);
}

}  // namespace bench

// The C library's allocator under its own names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

extern "C" void* malloc(std::size_t size) noexcept {
    bench::detail::Count(size);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    bench::detail::Count(count * size);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size) noexcept {
    bench::detail::Count(size);
    return __libc_realloc(p, size);
}
extern "C" void free(void* p) noexcept {
    __libc_free(p);
}
extern "C" void* memalign(std::size_t alignment, std::size_t size) noexcept {
    bench::detail::Count(size);
    return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    bench::detail::Count(size);
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    bench::detail::Count(size);
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
extern "C" void* valloc(std::size_t size) noexcept {
    bench::detail::Count(size);
    return __libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}

namespace bench::detail {

inline void* Take(std::size_t size) {
    return malloc(size ? size : 1);
}

inline void* TakeAligned(std::size_t size, std::align_val_t align) {
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants the size to be a multiple of the alignment.
    const std::size_t rounded = size ? (size + a - 1) / a * a : a;
    return aligned_alloc(a, rounded);
}

}  // namespace bench::detail

// Kept out of line: inlined into a caller, GCC takes the free() below for a mismatch with new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = bench::detail::Take(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    if (void* p = bench::detail::Take(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return bench::detail::Take(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return bench::detail::Take(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = bench::detail::TakeAligned(size, align)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = bench::detail::TakeAligned(size, align)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align,
                                     const std::nothrow_t&) noexcept {
    return bench::detail::TakeAligned(size, align);
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align,
                                       const std::nothrow_t&) noexcept {
    return bench::detail::TakeAligned(size, align);
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t,
                                         const std::nothrow_t&) noexcept {
    std::free(p);
}

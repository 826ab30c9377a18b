#pragma once
// Counts heap allocations for benchmarks that must show a steady state allocates nothing.
//
// Include it in exactly one source file of a benchmark program: it replaces the global
// operator new and delete (every form), and those definitions may exist only once per program.
// Read the totals around the code under test:
//
//   const auto before = bench::Allocations();
//   engine.Step();
//   const auto made = bench::Allocations() - before;
//
// Some engine code takes memory from std::malloc directly (the routine frame pool refills that
// way). A program linked with -Wl,--wrap=malloc that defines TRIFORM_BENCH_WRAP_MALLOC counts
// those calls too: the wrap only redirects calls made from the program's own objects and static
// libraries, which is where the engine lives.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {

namespace detail {
inline std::atomic<std::uint64_t> g_allocations{0};
inline std::atomic<std::uint64_t> g_bytes{0};
}  // namespace detail

// Allocations since the program started: operator new of any form, plus direct std::malloc
// calls when the malloc wrap is on.
inline std::uint64_t Allocations() {
    return detail::g_allocations.load(std::memory_order_relaxed);
}
inline std::uint64_t AllocatedBytes() {
    return detail::g_bytes.load(std::memory_order_relaxed);
}

}  // namespace bench

#ifdef TRIFORM_BENCH_WRAP_MALLOC
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size) {
    bench::detail::g_allocations.fetch_add(1, std::memory_order_relaxed);
    bench::detail::g_bytes.fetch_add(size, std::memory_order_relaxed);
    return __real_malloc(size);
}
#define TRIFORM_BENCH_MALLOC __real_malloc
#else
#define TRIFORM_BENCH_MALLOC std::malloc
#endif

namespace bench::detail {

inline void* Take(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    return TRIFORM_BENCH_MALLOC(size ? size : 1);
}

inline void* TakeAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants the size to be a multiple of the alignment.
    const std::size_t rounded = size ? (size + a - 1) / a * a : a;
    return std::aligned_alloc(a, rounded);
}

}  // namespace bench::detail

#undef TRIFORM_BENCH_MALLOC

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

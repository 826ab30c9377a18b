#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "engine/core/chunk_pool.h"

namespace engine {

namespace {

// Size classes, all multiples of the 16 bytes Bullet aligns to. Bigger blocks (few: the arrays
// of a large scene) go straight to the C allocator.
constexpr std::array<std::size_t, 22> kClassSizes = {
    16,   32,   48,   64,   96,   128,  192,  256,   384,   512,   768,
    1024, 1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 24576, 32768};
constexpr std::size_t kClasses = kClassSizes.size();
constexpr std::size_t kAlignment = 16;
constexpr std::size_t kMinPageBytes = 64 * 1024;
// Room for 256 MB of pages at the least; past that, blocks go to the C allocator.
constexpr std::size_t kMaxPages = 4096;

int ClassOf(std::size_t size) {
    for (std::size_t c = 0; c < kClasses; ++c)
        if (size <= kClassSizes[c]) return static_cast<int>(c);
    return -1;
}

std::size_t PageBytes(int cls) {
    return std::max(kMinPageBytes, 4 * kClassSizes[static_cast<std::size_t>(cls)]);
}

struct FreeBlock {
    FreeBlock* next;
};

struct Page {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    int cls = 0;
};

// Bullet may run in more than one thread of a program; the lock is seldom contended.
struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> free{};
    std::array<char*, kClasses> next{};  // the unused rest of each class's newest page
    std::array<char*, kClasses> end{};
    std::array<Page, kMaxPages> pages{};  // sorted by address
    std::size_t pageCount = 0;
    std::size_t pageBytes = 0;
    std::size_t blocksInUse = 0;
    std::size_t largeAllocations = 0;

    // The page holding `p`, or nullptr when the block is not one of ours.
    const Page* PageOf(const void* p) const {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        const auto* last = pages.begin() + pageCount;
        const auto* it =
            std::upper_bound(pages.begin(), last, at,
                             [](std::uintptr_t a, const Page& page) { return a < page.begin; });
        if (it == pages.begin()) return nullptr;
        --it;
        return at < it->end ? it : nullptr;
    }

    bool AddPage(int cls) {
        if (pageCount == kMaxPages) return false;
        const std::size_t bytes = PageBytes(cls);
        char* memory = static_cast<char*>(std::malloc(bytes));
        if (!memory) return false;
        Page page{reinterpret_cast<std::uintptr_t>(memory),
                  reinterpret_cast<std::uintptr_t>(memory) + bytes, cls};
        auto* last = pages.begin() + pageCount;
        auto* at = std::upper_bound(pages.begin(), last, page.begin,
                                    [](std::uintptr_t a, const Page& p) { return a < p.begin; });
        std::move_backward(at, last, last + 1);
        *at = page;
        ++pageCount;
        pageBytes += bytes;
        // malloc aligns to 16; the first block starts on the next multiple in case it did not.
        const auto c = static_cast<std::size_t>(cls);
        next[c] = memory + (kAlignment - page.begin % kAlignment) % kAlignment;
        end[c] = memory + bytes;
        return true;
    }

    void* TakeSmall(int cls) {
        const auto c = static_cast<std::size_t>(cls);
        std::lock_guard<std::mutex> lock(mutex);
        if (FreeBlock* block = free[c]) {
            free[c] = block->next;
            ++blocksInUse;
            return block;
        }
        if (static_cast<std::size_t>(end[c] - next[c]) < kClassSizes[c] && !AddPage(cls))
            return nullptr;
        void* block = next[c];
        next[c] += kClassSizes[c];
        ++blocksInUse;
        return block;
    }
};

Pool& ThePool() {
    // Never destroyed: Bullet objects may outlive every other static.
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    static Pool* pool = new (storage) Pool();
    return *pool;
}

// A large block is laid out as Bullet's own default allocator lays its blocks out (the C
// allocator's pointer just before the aligned one), so that a block Bullet took before the
// pool was installed is freed the same way as one of these.
void* TakeLarge(std::size_t size, std::size_t alignment) {
    char* real = static_cast<char*>(std::malloc(size + sizeof(void*) + alignment - 1));
    if (!real) return nullptr;
    const auto first = reinterpret_cast<std::uintptr_t>(real + sizeof(void*));
    auto* block = reinterpret_cast<char*>((first + alignment - 1) / alignment * alignment);
    reinterpret_cast<void**>(block)[-1] = real;
    return block;
}

void* Allocate(std::size_t size, int alignment) {
    Pool& pool = ThePool();
    const std::size_t align = alignment > 0 ? static_cast<std::size_t>(alignment) : kAlignment;
    const int cls = align <= kAlignment ? ClassOf(size ? size : 1) : -1;
    if (cls >= 0)
        if (void* block = pool.TakeSmall(cls)) return block;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        ++pool.largeAllocations;
    }
    return TakeLarge(size, std::max(align, alignof(void*)));
}

void Free(void* block) {
    if (!block) return;
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (const Page* page = pool.PageOf(block)) {
            const auto c = static_cast<std::size_t>(page->cls);
            auto* freed = static_cast<FreeBlock*>(block);
            freed->next = pool.free[c];
            pool.free[c] = freed;
            --pool.blocksInUse;
            return;
        }
    }
    std::free(reinterpret_cast<void**>(block)[-1]);
}

}  // namespace

void UseRecyclingBulletMemory() {
    static const bool installed = [] {
        if (!detail::kPoolMemory) return false;  // AddressSanitizer watches Bullet's blocks
        ThePool();
        btAlignedAllocSetCustomAligned(Allocate, Free);
        return true;
    }();
    (void)installed;
}

BulletMemoryUsage BulletMemoryUsed() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    BulletMemoryUsage usage;
    usage.pages = pool.pageCount;
    usage.pageBytes = pool.pageBytes;
    usage.blocksInUse = pool.blocksInUse;
    usage.largeAllocations = pool.largeAllocations;
    return usage;
}

}  // namespace engine

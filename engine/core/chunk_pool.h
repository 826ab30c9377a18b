#pragma once
// ChunkPool: memory for objects of one size that come and go as the game runs (bodies, movers):
// taken from the C allocator a chunk of many at a time and kept for the life of the process, a
// freed block going on a free list to be handed out again. Making one mid-game then takes no new
// memory unless every block of every chunk so far is in use. For one thread only.
//
//   void* Body::operator new(std::size_t size) { return ChunkPool<sizeof(Body)>::Take(size); }
//   void Body::operator delete(void* p, std::size_t size) { ChunkPool<sizeof(Body)>::Give(p, size);
//   }
//
// Blocks are aligned for any fundamental type (alignof(std::max_align_t)).

#include <array>
#include <cstddef>
#include <new>

namespace engine {

namespace detail {
// Under AddressSanitizer every object gets memory of its own, so that a use after free is
// still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPoolMemory = false;
#else
inline constexpr bool kPoolMemory = true;
#endif
#else
inline constexpr bool kPoolMemory = true;
#endif
}  // namespace detail

template <std::size_t Size, std::size_t PerChunk = 64>
class ChunkPool {
  public:
    // A block for an object of `size` bytes (at most Size); operator new's contract: never null.
    static void* Take(std::size_t size) {
        if (!detail::kPoolMemory || size > Size) return ::operator new(size);
        State& s = Get();
        if (!s.free) AddChunk(s);
        Free* block = s.free;
        s.free = block->next;
        return block;
    }
    static void Give(void* p, std::size_t size) {
        if (!p) return;
        if (!detail::kPoolMemory || size > Size) {
            ::operator delete(p);
            return;
        }
        State& s = Get();
        auto* block = static_cast<Free*>(p);
        block->next = s.free;
        s.free = block;
    }

  private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    static constexpr std::size_t kBlock =
        ((Size < sizeof(Free) ? sizeof(Free) : Size) + kAlign - 1) / kAlign * kAlign;
    struct State {
        Free* free = nullptr;
        void* chunks = nullptr;  // the newest chunk; each begins with the one before
    };
    static State& Get() {
        static State state;
        return state;
    }
    static void AddChunk(State& s) {
        // The first block's room holds the address of the previous chunk, so all stay in reach.
        auto* chunk = static_cast<char*>(::operator new(kBlock*(PerChunk + 1)));
        *reinterpret_cast<void**>(chunk) = s.chunks;
        s.chunks = chunk;
        for (std::size_t i = PerChunk; i >= 1; --i) {
            auto* block = reinterpret_cast<Free*>(chunk + i * kBlock);
            block->next = s.free;
            s.free = block;
        }
    }
};

// Memory for objects of many sizes that come and go (routine frames, components, scene
// objects): size classes 64 bytes apart up to 8 KiB, each with a free list, new blocks cut from
// 256 KiB chunks kept for the life of the process; bigger objects go to the C++ allocator. A
// size not asked for before, or more blocks of one size at once than before, then mostly takes
// no new memory. For one thread only. Blocks are aligned for any fundamental type.
class SizeClassPool {
  public:
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kClasses = 128;  // up to 8 KiB pooled
    static constexpr std::size_t kChunkBytes = 256 * 1024;

    void* Take(std::size_t size) {
        const std::size_t cls = (size + kGranule - 1) / kGranule;
        if (!detail::kPoolMemory || cls >= kClasses) return ::operator new(size);
        if (Free* block = free_[cls]) {
            free_[cls] = block->next;
            return block;
        }
        const std::size_t bytes = (cls ? cls : 1) * kGranule;
        if (static_cast<std::size_t>(end_ - next_) < bytes) {
            // The rest of the old chunk is too small for this block; it is left unused. Each
            // chunk begins with the address of the one before, so all stay in reach.
            auto* chunk = static_cast<char*>(::operator new(kChunkBytes));
            *reinterpret_cast<char**>(chunk) = chunks_;
            chunks_ = chunk;
            next_ = chunk + kGranule;
            end_ = chunk + kChunkBytes;
        }
        void* block = next_;
        next_ += bytes;
        return block;
    }
    void Give(void* p, std::size_t size) {
        if (!p) return;
        const std::size_t cls = (size + kGranule - 1) / kGranule;
        if (!detail::kPoolMemory || cls >= kClasses) {
            ::operator delete(p);
            return;
        }
        auto* block = static_cast<Free*>(p);
        block->next = free_[cls];
        free_[cls] = block;
    }

  private:
    struct Free {
        Free* next;
    };
    std::array<Free*, kClasses> free_{};
    char* chunks_ = nullptr;  // the newest chunk
    char* next_ = nullptr;    // its unused rest
    char* end_ = nullptr;
};

}  // namespace engine

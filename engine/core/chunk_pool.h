#pragma once
// Memory for objects of one size that come and go as the game runs (bodies, movers): taken
// from the C allocator a chunk of many at a time and kept for the life of the process, a freed
// block going on a free list to be handed out again. Making one mid-game then takes no new
// memory unless every block of every chunk so far is in use. For one thread only.
//
//   void* Body::operator new(std::size_t size) { return ChunkPool<sizeof(Body)>::Take(size); }
//   void Body::operator delete(void* p, std::size_t size) { ChunkPool<sizeof(Body)>::Give(p, size);
//   }
//
// Blocks are aligned for any fundamental type (alignof(std::max_align_t)).

#include <cstddef>
#include <cstdlib>
#include <new>

namespace engine {

template <std::size_t Size, std::size_t PerChunk = 64>
class ChunkPool {
  public:
    // A block for an object of `size` bytes (at most Size); operator new's contract: never null.
    static void* Take(std::size_t size) {
        if (size > Size) return ::operator new(size);
        State& s = Get();
        if (!s.free) AddChunk(s);
        Free* block = s.free;
        s.free = block->next;
        return block;
    }
    static void Give(void* p, std::size_t size) {
        if (!p) return;
        if (size > Size) {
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

}  // namespace engine

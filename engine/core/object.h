#pragma once
// Weak handles. Every scene object and component carries a liveness token; a Ref<T> holds the
// token weakly, so once the thing is destroyed every handle to it reads as empty. That is how
// "the target is gone" is answered everywhere. Never keep a raw pointer past the frame it was
// looked up in: keep a Ref.

#include <cstddef>
#include <memory>

namespace engine {

namespace detail {
// The liveness tokens' memory: small blocks kept for the process and handed out again, so that
// making an object mid-game does not go to the C++ allocator for its token. One thread only.
void* TakeTokenMemory(std::size_t bytes);
void GiveTokenMemory(void* p, std::size_t bytes);
template <class T>
struct TokenAllocator {
    using value_type = T;
    TokenAllocator() = default;
    template <class U>
    TokenAllocator(const TokenAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeTokenMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { GiveTokenMemory(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TokenAllocator<U>&) const {
        return true;
    }
};
}  // namespace detail

class Object {
  public:
    Object() : alive_(std::allocate_shared<char>(detail::TokenAllocator<char>(), 0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
    // Scene objects and components come and go as the game runs; their memory is kept for the
    // process and handed out again (see SizeClassPool). One thread only.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // False from the moment the engine destroys the object (end of frame), even if memory
    // is still around for the rest of the teardown.
    bool IsAlive() const { return alive_ != nullptr; }
    const std::shared_ptr<char>& LivenessToken() const { return alive_; }

  protected:
    void Kill() { alive_.reset(); }

  private:
    std::shared_ptr<char> alive_;
    friend class Engine;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
    Ref(const Ref<U>& other) : token_(other.token_), ptr_(other.ptr_) {}

    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (p && p->IsAlive())
            token_ = p->LivenessToken();
        else {
            token_.reset();
            ptr_ = nullptr;
        }
    }
    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Two handles are equal when they name the same live thing, or are both empty.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return Get() == o.Get();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

  private:
    template <class U>
    friend class Ref;
    std::weak_ptr<char> token_;
    T* ptr_ = nullptr;
};

}  // namespace engine

#pragma once
// Weak handles. Every scene object and component carries a liveness token; a Ref<T> holds the
// token weakly, so once the thing is destroyed every handle to it reads as empty. That is how
// "the target is gone" is answered everywhere. Never keep a raw pointer past the frame it was
// looked up in: keep a Ref.

#include <memory>

namespace engine {

class Object {
  public:
    Object() : alive_(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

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

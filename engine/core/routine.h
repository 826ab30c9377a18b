#pragma once
// Waiting routines: C++20 coroutines owned by the component that starts them.
//
//   engine::Routine Door::Open() {
//       anim->Play("Open");
//       co_await engine::Wait(1.5f);      // game time
//       co_await engine::NextFrame();
//       co_await engine::WaitUntil([this] { return ready; });
//       co_await Close();                 // runs another routine to its end
//   }
//   StartRoutine(Open());
//
// Promises the game relies on:
// - The first step runs inside the StartRoutine call, up to the first wait.
// - A routine ends when its owner's object is switched off or destroyed, when it is stopped, or
//   when its scene unloads. Disabling only the component does not end it.
// - Routines resume in the frame's routine step (see engine.h for the frame order). Waits that
//   end in the same frame resume in the order their waits ended; ties in the order they began
//   waiting; ends within float rounding of each other are ties. A WaitUntil ends in the first
//   routine step that finds its condition true; a NextFrame (or a Wait of 0 or less) ends in the
//   next frame's routine step, at that frame's time, so it ties with a Wait that ends then.
// - While the time scale is 0 no routine resumes, except those in WaitRealtime, which counts
//   unscaled time.
// - Coroutine frames come from a pool; a steady-state frame allocates nothing.

#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

class Component;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        Handle parent;           // the routine awaiting this one, if any
        std::uint32_t slot = 0;  // the scheduler slot of the outermost routine
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    bool valid() const { return static_cast<bool>(h_); }
    Handle Release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it as a step of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// A started routine; empty once it ends. Cheap to copy.
struct RoutineHandle {
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t generation = 0;
    bool Running() const;
    explicit operator bool() const { return Running(); }
};

struct Wait {
    explicit Wait(float seconds_) : seconds(seconds_) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitRealtime {
    explicit WaitRealtime(float seconds_) : seconds(seconds_) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

namespace detail {
void SuspendUntil(Routine::Handle h, bool (*test)(void*), void* context) noexcept;
}

template <class Pred>
struct WaitUntil {
    explicit WaitUntil(Pred p) : pred(std::move(p)) {}
    Pred pred;
    bool await_ready() { return pred(); }
    void await_suspend(Routine::Handle h) noexcept {
        detail::SuspendUntil(
            h, [](void* self) { return static_cast<WaitUntil*>(self)->pred(); }, this);
    }
    void await_resume() const noexcept {}
};
template <class Pred>
WaitUntil(Pred) -> WaitUntil<Pred>;

}  // namespace engine

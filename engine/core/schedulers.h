#pragma once
// The engine's routine and timed-call schedulers. Game code uses Component's methods; this
// header is for the engine and for tests that look inside.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

namespace engine {

class Component;

// Delays arrive as floats (0.1f is a hair over 0.1) while the clock adds exact frame steps in
// double. A wait is due once the clock is within float rounding of its end, so Wait(0.1f) at 60 Hz
// ends on frame 6, not 7.
inline double DueSlack(double seconds) {
    return 1e-9 + (seconds < 0 ? -seconds : seconds) * 1.2e-7;
}

class RoutineScheduler {
  public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Component& owner);
    bool Running(RoutineHandle handle) const;
    std::size_t ActiveCount() const { return active_; }

    // The clock as of this frame; waits begun now count from here.
    void SetClock(double time, double unscaled, std::uint64_t frame);
    // The frame's routine step. `scaledRunning` is false while the time scale is 0.
    void Run(double time, double unscaled, std::uint64_t frame, bool scaledRunning);

    // From the awaiters.
    void SuspendFor(Routine::Handle h, double seconds, bool realtime);
    void SuspendNextFrame(Routine::Handle h);
    void SuspendUntil(Routine::Handle h, bool (*test)(void*), void* context);
    void SetCurrent(std::uint32_t slot, Routine::Handle leaf);

    static RoutineScheduler* Active();  // the running engine's

  private:
    struct Slot {
        Routine::Handle root;
        Routine::Handle current;
        Component* owner = nullptr;
        std::uint32_t generation = 1;
        bool inUse = false;
        bool running = false;
        bool stopRequested = false;
    };
    struct Entry {
        double end;  // due once the clock reaches it: the wait's end less its slack
        std::uint64_t seq;
        std::uint64_t readyFrame;  // a frame wait: not before this frame, and it ends then
        std::uint32_t slot;
        std::uint32_t generation;
        double ended = 0;  // when the wait ended, for the order of resumption
        double slack = 0;  // how far `ended` may be off: ends this close together are a tie
    };
    struct Poll {
        std::uint64_t seq;
        std::uint32_t slot;
        std::uint32_t generation;
        bool (*test)(void*);
        void* context;
    };
    static bool Later(const Entry& a, const Entry& b);
    // A function object, so the heap's comparisons inline.
    struct LaterCmp {
        bool operator()(const Entry& a, const Entry& b) const { return Later(a, b); }
    };
    void Push(std::vector<Entry>& heap, Entry e);
    void Resume(std::uint32_t slot);
    void Free(std::uint32_t slot);
    void RunHeap(std::vector<Entry>& heap, double now, std::uint64_t frame);
    bool Current(const Entry& e) const;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Entry> scaled_;
    std::vector<Entry> realtime_;
    std::vector<Entry> deferred_;
    std::vector<Entry> batch_;  // the waits a pass of RunHeap resumes, in resumption order
    std::vector<Poll> polls_;
    std::vector<Poll> pollsKept_;
    std::uint64_t seq_ = 0;
    std::size_t active_ = 0;
    double now_ = 0, unscaledNow_ = 0;
    std::uint64_t frame_ = 0;
};

class InvokeScheduler {
  public:
    InvokeScheduler();
    // period < 0: a single call.
    void Add(Component& c, const MethodInfo& method, double now, float delay, float period);
    void Cancel(const Component& c);
    void Cancel(const Component& c, std::string_view method);
    bool IsInvoking(const Component& c, std::string_view method) const;
    bool IsInvoking(const Component& c) const;
    // The frame's timed-call step.
    void Run(double time, std::uint64_t frame);
    std::size_t Pending() const { return heap_.size(); }

  private:
    struct Entry {
        double due;  // already less the float slack
        std::uint64_t seq;
        std::uint64_t readyFrame;
        Component* component;
        Ref<Component> alive;
        const MethodInfo* method;
        float period;
        bool cancelled;
        double base;    // when it was asked for
        double offset;  // delay + repeats x period, from base
    };
    static bool Later(const Entry& a, const Entry& b);
    struct LaterCmp {
        bool operator()(const Entry& a, const Entry& b) const { return Later(a, b); }
    };
    std::vector<Entry> heap_;
    std::vector<Entry> deferred_;
    Entry* firing_ = nullptr;
    bool firingCancelled_ = false;
    std::uint64_t seq_ = 0;
    std::uint64_t frame_ = 0;
    bool running_ = false;
};

}  // namespace engine

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/core/chunk_pool.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/schedulers.h"

namespace engine {
namespace {

// Coroutine frames come and go with every routine; freed ones are handed out again.
SizeClassPool& Pool() {
    static SizeClassPool pool;
    return pool;
}

// The awaiters receive only a coroutine handle, so they reach the scheduler through this. The last
// one constructed takes it over.
RoutineScheduler* g_active = nullptr;

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return Pool().Take(size);
}
void Routine::promise_type::operator delete(void* p, std::size_t size) {
    Pool().Give(p, size);
}

// Returning from here sends the coroutine on to its final suspend, so an awaiting routine
// continues as if this one had ended normally.
void Routine::promise_type::unhandled_exception() {
    Log::Error("A routine ended with an unexpected exception");
}

// Points the slot back at the awaiting routine and transfers to it. An outermost routine has no
// parent: the no-op handle lets resume() return to Resume, which then finds the root done.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (Handle parent = h.promise().parent) {
        if (g_active) g_active->SetCurrent(h.promise().slot, parent);
        return parent;
    }
    return std::noop_coroutine();
}

// The child takes the awaiting routine's slot number because its own waits are filed under it.
// Both fields must be set before the returned handle starts the child.
std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
    h_.promise().parent = awaiting;
    h_.promise().slot = awaiting.promise().slot;
    if (g_active) g_active->SetCurrent(awaiting.promise().slot, h_);
    return h_;
}

bool RoutineHandle::Running() const {
    return g_active && g_active->Running(*this);
}

void Wait::await_suspend(Routine::Handle h) const noexcept {
    if (g_active) g_active->SuspendFor(h, seconds, false);
}
void WaitRealtime::await_suspend(Routine::Handle h) const noexcept {
    if (g_active) g_active->SuspendFor(h, seconds, true);
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    if (g_active) g_active->SuspendNextFrame(h);
}
void detail::SuspendUntil(Routine::Handle h, bool (*test)(void*), void* context) noexcept {
    if (g_active) g_active->SuspendUntil(h, test, context);
}

RoutineScheduler::RoutineScheduler() {
    // Room for a level's worth of routines and waits, so that a busy moment of play does not
    // have to grow the lists.
    constexpr std::size_t kRoom = 256;
    slots_.reserve(kRoom);
    freeSlots_.reserve(kRoom);
    scaled_.reserve(kRoom);
    realtime_.reserve(kRoom);
    deferred_.reserve(kRoom);
    batch_.reserve(kRoom);
    polls_.reserve(kRoom);
    pollsKept_.reserve(kRoom);
    g_active = this;
}

RoutineScheduler::~RoutineScheduler() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].inUse && slots_[i].root) slots_[i].root.destroy();
    // A scheduler constructed later may have replaced this one, and must stay registered.
    if (g_active == this) g_active = nullptr;
}

RoutineScheduler* RoutineScheduler::Active() {
    return g_active;
}

void RoutineScheduler::SetClock(double time, double unscaled, std::uint64_t frame) {
    now_ = time;
    unscaledNow_ = unscaled;
    frame_ = frame;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    std::uint32_t idx;
    if (!freeSlots_.empty()) {
        idx = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        idx = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[idx];
    s.root = h;
    s.current = h;
    s.owner = &owner;
    s.inUse = true;
    s.running = false;
    s.stopRequested = false;
    h.promise().slot = idx;
    owner.routines_.push_back(idx);
    ++active_;
    // Built before the first step: if the routine ends within it, Free raises the slot's
    // generation and this handle reads as not running.
    RoutineHandle handle{idx, s.generation};
    Resume(idx);
    return handle;
}

bool RoutineScheduler::Running(RoutineHandle handle) const {
    return handle.slot < slots_.size() && slots_[handle.slot].inUse &&
           slots_[handle.slot].generation == handle.generation &&
           !slots_[handle.slot].stopRequested;
}

// For a routine that is executing, the request makes Running false at once, but its frame lives
// until control is back in Resume.
void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!Running(handle)) return;
    Slot& s = slots_[handle.slot];
    if (s.running)
        s.stopRequested = true;  // it is on the stack: end it when it next suspends
    else
        Free(handle.slot);
}

void RoutineScheduler::StopAll(Component& owner) {
    if (owner.routines_.empty()) return;
    // Free() edits the owner's list; walk from the back.
    for (std::size_t i = owner.routines_.size(); i-- > 0;) {
        // Destroying a frame runs the destructors of its locals, which may stop more of this
        // owner's routines and shorten the list further.
        if (i >= owner.routines_.size()) continue;
        std::uint32_t idx = owner.routines_[i];
        Slot& s = slots_[idx];
        if (s.running)
            s.stopRequested = true;
        else
            Free(idx);
    }
}

void RoutineScheduler::Free(std::uint32_t idx) {
    Slot& s = slots_[idx];
    if (!s.inUse) return;
    Routine::Handle root = s.root;
    Component* owner = s.owner;
    s.inUse = false;
    s.root = {};
    s.current = {};
    s.owner = nullptr;
    s.stopRequested = false;
    ++s.generation;
    --active_;
    if (owner) owner->routines_.SwapRemove(idx);
    freeSlots_.push_back(idx);
    if (root) root.destroy();
}

// Continues the innermost coroutine, not the root. While `running` is set, Stop and StopAll only
// leave a request, so the root is still valid for the check afterwards.
void RoutineScheduler::Resume(std::uint32_t idx) {
    Slot& s = slots_[idx];
    s.running = true;
    Routine::Handle h = s.current;
    h.resume();
    // The slot vector may have grown while the routine ran; look it up again.
    Slot& after = slots_[idx];
    after.running = false;
    if (after.stopRequested || after.root.done()) Free(idx);
}

void RoutineScheduler::SetCurrent(std::uint32_t slot, Routine::Handle leaf) {
    if (slot < slots_.size()) slots_[slot].current = leaf;
}

// Reversed on purpose: the standard heap keeps its largest element in front, so "later is smaller"
// puts the earliest end there.
bool RoutineScheduler::Later(const Entry& a, const Entry& b) {
    if (a.end != b.end) return a.end > b.end;
    return a.seq > b.seq;
}

void RoutineScheduler::Push(std::vector<Entry>& heap, Entry e) {
    heap.push_back(e);
    std::push_heap(heap.begin(), heap.end(), LaterCmp{});
}

void RoutineScheduler::SuspendFor(Routine::Handle h, double seconds, bool realtime) {
    std::uint32_t slot = h.promise().slot;
    slots_[slot].current = h;
    double now = realtime ? unscaledNow_ : now_;
    const double slack = DueSlack(seconds);
    // For Wait(0.1f) begun at 0 the slack is about 1.3e-8, so the entry is due from 0.099999988
    // while `ended` keeps the unshortened 0.1000000015 for ordering.
    Entry e{now + seconds - slack, seq_++, 0, slot, slots_[slot].generation, now + seconds, slack};
    if (seconds <= 0) {
        // Like NextFrame: it ends with the next frame.
        e.end = now;
        // Without a frame number the entry would be due again within the same RunHeap, and a
        // routine looping on Wait(0) would keep it from finishing.
        e.readyFrame = frame_ + 1;
        e.slack = 0;
    }
    Push(realtime ? realtime_ : scaled_, e);
}

void RoutineScheduler::SuspendNextFrame(Routine::Handle h) {
    std::uint32_t slot = h.promise().slot;
    slots_[slot].current = h;
    Push(scaled_, Entry{now_, seq_++, frame_ + 1, slot, slots_[slot].generation, now_, 0});
}

// `context` points into the waiting coroutine's frame, so it is valid only while the slot's
// generation still matches.
void RoutineScheduler::SuspendUntil(Routine::Handle h, bool (*test)(void*), void* context) {
    std::uint32_t slot = h.promise().slot;
    slots_[slot].current = h;
    polls_.push_back({seq_++, slot, slots_[slot].generation, test, context});
}

bool RoutineScheduler::Current(const Entry& e) const {
    const Slot& s = slots_[e.slot];
    return s.inUse && s.generation == e.generation && !s.stopRequested;
}

void RoutineScheduler::RunHeap(std::vector<Entry>& heap, double now, std::uint64_t frame) {
    deferred_.clear();
    // A resumed routine may begin a wait that is due at once; each pass takes those too.
    for (;;) {
        batch_.clear();
        while (!heap.empty() && heap.front().end <= now) {
            std::pop_heap(heap.begin(), heap.end(), LaterCmp{});
            Entry e = heap.back();
            heap.pop_back();
            // Stopping a routine leaves its entries in the heap; they are dropped here.
            if (!Current(e)) continue;
            if (e.readyFrame > frame) {
                // Held aside until the passes are over; pushed back now, it would be popped again
                // at once.
                deferred_.push_back(e);
                continue;
            }
            // A frame wait ends with the frame it waited for, i.e. now.
            if (e.readyFrame != 0) e.ended = now;
            batch_.push_back(e);
        }
        if (batch_.empty()) break;
        // In the order the waits ended; ends within float rounding of each other are a tie (a
        // Wait of one step ends with the next frame, just as a NextFrame does), and ties go in
        // the order the waits began.
        std::sort(batch_.begin(), batch_.end(), [](const Entry& a, const Entry& b) {
            return a.ended != b.ended ? a.ended < b.ended : a.seq < b.seq;
        });
        // Two steps, because a comparison with a tolerance is not a consistent sort order. Say a
        // Wait(0.1f) with seq 5 ended at 0.1000000015 and a NextFrame with seq 9 at 0.1: the first
        // sort puts the NextFrame ahead, the gap of 1.5e-9 is within the Wait's slack, and seq
        // then puts the Wait first.
        for (std::size_t i = 0; i < batch_.size();) {
            std::size_t j = i + 1;
            double tolerance = batch_[i].slack;
            while (j < batch_.size()) {
                tolerance = std::max(tolerance, batch_[j].slack);
                if (batch_[j].ended - batch_[i].ended > tolerance) break;
                ++j;
            }
            if (j - i > 1)
                std::sort(batch_.begin() + long(i), batch_.begin() + long(j),
                          [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
            i = j;
        }
        // Checked again because a routine resumed earlier in the batch may have stopped a later
        // one. Waits begun meanwhile go to the heaps, leaving `batch_` unchanged.
        for (const Entry& e : batch_)
            if (Current(e)) Resume(e.slot);
    }
    for (const Entry& e : deferred_) Push(heap, e);
    deferred_.clear();
}

void RoutineScheduler::Run(double time, double unscaled, std::uint64_t frame, bool scaledRunning) {
    // Must come first: waits begun by the routines resumed below count from this time and frame.
    SetClock(time, unscaled, frame);
    if (scaledRunning) {
        // A condition that holds now ends its wait now, ordered with the other waits by when
        // it began.
        pollsKept_.clear();
        for (const Poll& p : polls_) {
            const Slot& s = slots_[p.slot];
            // Must precede the test, whose context is gone once the routine has been freed.
            if (!s.inUse || s.generation != p.generation) continue;
            if (p.test(p.context))
                Push(scaled_, Entry{time, p.seq, 0, p.slot, p.generation, time, 0});
            else
                pollsKept_.push_back(p);
        }
        std::swap(polls_, pollsKept_);
        RunHeap(scaled_, time, frame);
    }
    RunHeap(realtime_, unscaled, frame);
}

}  // namespace engine

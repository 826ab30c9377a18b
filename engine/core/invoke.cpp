/*
 * Runs component methods at set times, once or repeatedly. Add puts entries on a heap ordered by
 * due time; Run takes off those that are due, calls them and puts repeating ones back. Cancel only
 * marks entries, and Run drops the marked ones when their turn comes.
 */
#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/schedulers.h"

namespace engine {

// The standard heap functions keep the greatest element in front, so ordering by "later" brings
// the earliest there. Equal times run in the order of seq.
bool InvokeScheduler::Later(const Entry& a, const Entry& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}

InvokeScheduler::InvokeScheduler() {
    // Room for a level's timed calls, so that a busy moment of play does not grow the lists.
    heap_.reserve(256);
    deferred_.reserve(256);
}

void InvokeScheduler::Add(Component& c, const MethodInfo& method, double now, float delay,
                          float period) {
    double d = delay > 0 ? delay : 0.0;
    double due = now + d - DueSlack(d);
    // A call added during the timed-call step itself waits for the next frame's step, so a
    // zero delay can never spin inside one frame.
    Entry e{due, seq_++, running_ ? frame_ + 1 : 0, &c, Ref<Component>(&c), &method, period, false,
            now, d};
    heap_.push_back(std::move(e));
    std::push_heap(heap_.begin(), heap_.end(), LaterCmp{});
}

void InvokeScheduler::Cancel(const Component& c) {
    // Marked, not erased, since erasing from the middle would break the heap order.
    for (auto& e : heap_)
        if (e.component == &c) e.cancelled = true;
    // The entry being called has already left heap_, so it needs a flag of its own to stop its
    // repeat.
    if (firing_ && firing_->component == &c) firingCancelled_ = true;
}

void InvokeScheduler::Cancel(const Component& c, std::string_view method) {
    for (auto& e : heap_)
        if (e.component == &c && e.method->name == method) e.cancelled = true;
    if (firing_ && firing_->component == &c && firing_->method->name == method)
        firingCancelled_ = true;
}

bool InvokeScheduler::IsInvoking(const Component& c, std::string_view method) const {
    for (auto& e : heap_)
        if (!e.cancelled && e.component == &c && e.method->name == method && e.alive) return true;
    // During its own call a repeating entry still counts as pending; a single call no longer does.
    return firing_ && !firingCancelled_ && firing_->component == &c &&
           firing_->method->name == method && firing_->period > 0;
}

bool InvokeScheduler::IsInvoking(const Component& c) const {
    for (auto& e : heap_)
        if (!e.cancelled && e.component == &c && e.alive) return true;
    return firing_ && !firingCancelled_ && firing_->component == &c && firing_->period > 0;
}

void InvokeScheduler::Run(double time, std::uint64_t frame) {
    running_ = true;
    frame_ = frame;
    deferred_.clear();
    while (!heap_.empty() && heap_.front().due <= time) {
        std::pop_heap(heap_.begin(), heap_.end(), LaterCmp{});
        // Moved out first, because the called method may Add and so reallocate heap_.
        Entry e = std::move(heap_.back());
        heap_.pop_back();
        if (e.cancelled || !e.alive) continue;
        // An entry added while frame 10 runs has readyFrame 11. It is set aside, as putting it
        // straight back would make this loop pop it forever.
        if (e.readyFrame > frame) {
            deferred_.push_back(std::move(e));
            continue;
        }
        firing_ = &e;
        firingCancelled_ = false;
        e.method->call(*e.component, MethodArg{});
        firing_ = nullptr;
        // The call itself may have cancelled the repeat or ended the component.
        if (e.period > 0 && !firingCancelled_ && e.alive) {
            // Each repeat counts from when it was asked for, so float rounding never piles up.
            e.offset += e.period;
            // Asked for at 10 with delay 2 and period 0.5, the second call has offset 2.5 and is
            // due at 12.5, less the slack. If that is still within time, it runs in this same
            // loop, so a long frame catches up on missed repeats.
            e.due = e.base + e.offset - DueSlack(e.offset);
            e.seq = seq_++;
            e.readyFrame = 0;
            heap_.push_back(std::move(e));
            std::push_heap(heap_.begin(), heap_.end(), LaterCmp{});
        }
    }
    for (auto& e : deferred_) {
        heap_.push_back(std::move(e));
        std::push_heap(heap_.begin(), heap_.end(), LaterCmp{});
    }
    deferred_.clear();
    running_ = false;
}

}  // namespace engine

/*
 * Runs state machines that each hold one current state, the time spent in it, and the bools and
 * triggers that pick the next one. AnimSystem calls Advance on the enabled animators once a frame;
 * it moves the time, fires the events passed, then tries the transitions, and last the state's own
 * end. Setting a parameter only stores it for the next Advance, while Play changes state at once.
 * The current state is kept by name and looked up when needed, so no pointer into the list
 * outlives a step.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/field_traits.h"

namespace engine {
namespace {

// Game time is summed frame by frame; a state that ends "exactly" on a frame must end there.
constexpr double kEndSlack = 1e-6;
// A looping state far shorter than a frame would otherwise fire its events without end.
constexpr int kMaxPassesPerStep = 64;

}  // namespace

// Bad names and transitions without a condition are only warned about here; Advance skips them
// later. The first state is entered only when none is current, so a state played before Awake is
// kept.
void Animator::Awake() {
    Engine::Get().System<AnimSystem>().Add(*this);
    for (const AnimatorTransition& t : transitions) {
        if (!FindState(t.to))
            Log::Warning("Animator on " + name() + ": a transition leads to the unknown state '" +
                         t.to + "'");
        if (t.trigger.empty() && t.boolName.empty())
            Log::Warning("Animator on " + name() + ": the transition to '" + t.to +
                         "' has no condition and is never taken");
    }
    for (const AnimatorState& s : states)
        if (!s.next.empty() && !FindState(s.next))
            Log::Warning("Animator on " + name() + ": state '" + s.name +
                         "' goes on to the unknown state '" + s.next + "'");
    if (current_.empty())
        if (const AnimatorState* s = Current()) Enter(*s);
}

const AnimatorState* Animator::FindState(std::string_view stateName) const {
    for (const AnimatorState& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

// Falls back from the entered state to the default, then to the first in the list. A default that
// names an unknown state gives null, not the first state, and Advance then does nothing.
const AnimatorState* Animator::Current() const {
    if (!current_.empty()) return FindState(current_);
    if (!defaultState.empty()) return FindState(defaultState);
    return states.empty() ? nullptr : &states.front();
}

std::string Animator::currentState() const {
    if (!current_.empty()) return current_;
    const AnimatorState* s = Current();
    return s ? s->name : std::string();
}

bool Animator::HasState(std::string_view stateName) const {
    return FindState(stateName) != nullptr;
}

float Animator::StateLength(std::string_view stateName) const {
    const AnimatorState* s = FindState(stateName);
    return s ? s->length : 0.0f;
}

float Animator::normalizedTime() const {
    const AnimatorState* s = Current();
    if (!s) return 0.0f;
    // A state without length counts as finished, which also avoids dividing by zero.
    if (s->length <= 0) return 1.0f;
    return static_cast<float>(stateTime_ / s->length);
}

// Time restarts at zero, so whatever the previous state ran past its end is not carried over.
void Animator::Enter(const AnimatorState& state) {
    current_ = state.name;
    stateTime_ = 0.0;
}

void Animator::Play(const std::string& state) {
    const AnimatorState* s = FindState(state);
    if (!s) {
        Log::Warning("Animator on " + name() + " has no state '" + state + "'");
        return;
    }
    Enter(*s);
}

void Animator::SetBool(const std::string& paramName, bool value) {
    auto it = bools_.find(paramName);
    if (it == bools_.end())
        bools_.emplace(paramName, value);
    else
        it->second = value;
}

bool Animator::GetBool(const std::string& paramName) const {
    auto it = bools_.find(paramName);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& paramName) {
    // Triggers form a set: setting one twice before a transition uses it still allows only one
    // transition.
    triggers_.insert(paramName);
}

void Animator::ResetTrigger(const std::string& paramName) {
    triggers_.erase(paramName);
}

bool Animator::IsTriggerSet(const std::string& paramName) const {
    return triggers_.contains(paramName);
}

// Works in two passes: it first collects the names of the events due between `from` and `to`, then
// calls them. In a loop of length 1 with an event at 0.25, a step from 0.9 to 1.3 looks at passes
// 0 and 1 and finds the event at 1.25 only.
void Animator::FireEvents(const AnimatorState& state, double from, double to) {
    if (state.events.empty()) return;
    // An event is due in the step whose end reaches its time (within the slack); one at the
    // very start of the state is due in the first step.
    const double lo = from <= 0 ? -1.0 : from + kEndSlack;
    // Both ends of the window carry the same slack, so one step's upper end is the next step's
    // lower end and an event on the border falls in just one of them.
    const double hi = to + kEndSlack;
    // The names are copied because a called method may change the state list; `state` is not read
    // again once the calls begin.
    std::vector<std::string> due;
    if (state.loop) {
        if (state.length <= 0) return;
        const double length = state.length;
        const double firstPass = std::floor(from / length);
        // The cap bounds the work when one step spans a great many passes; events in the passes
        // beyond it are skipped.
        const double lastPass = std::min(std::floor(hi / length), firstPass + kMaxPassesPerStep);
        for (double pass = firstPass; pass <= lastPass; ++pass)
            for (const AnimationEvent& e : state.events) {
                // An event timed past the length is pulled back to the end of its pass.
                const double at = pass * length + std::clamp(double(e.time), 0.0, length);
                if (lo < at && at <= hi) due.push_back(e.method);
            }
    } else {
        for (const AnimationEvent& e : state.events) {
            // In a state of length 1, an event at 1 fires once: Advance sets the time back to 1,
            // and the next window opens just above it.
            const double at = std::clamp(double(e.time), 0.0, double(state.length));
            if (lo < at && at <= hi) due.push_back(e.method);
        }
    }
    for (const std::string& method : due) {
        // The receivers are looked up again for each event: an earlier one may add or remove
        // components.
        std::vector<Ref<Component>> receivers;
        for (const auto& c : gameObject().components())
            if (const MethodInfo* m = c->Type().FindMethod(method);
                m && m->arg == MethodArg::Kind::None)
                receivers.emplace_back(c.get());
        if (receivers.empty())
            Log::Warning("Animation event " + method + " on " + name() + " has no receiver");
        // Each reference is checked right before its call, since an earlier receiver may have
        // destroyed a later one.
        for (const Ref<Component>& r : receivers)
            if (Component* c = r.Get()) c->CallMethod(method);
    }
}

void Animator::Advance(double seconds) {
    const AnimatorState* state = Current();
    if (!state) return;
    // Covers an animator that had no usable state in Awake and was given one since.
    if (current_.empty()) Enter(*state);

    // A negative speed counts as zero. With no step the time and events stand still, but the
    // transitions below are still tried.
    const double step = seconds * std::max(0.0f, speed);
    if (step > 0) {
        const double from = stateTime_;
        stateTime_ += step;
        const std::string before = current_;
        // Events fire before the transitions are tried, so a trigger set by an event can be used
        // in this same step.
        FireEvents(*state, from, stateTime_);
        // An event may have played another state: that is this frame's change.
        if (current_ != before) return;
        // Looked up again because an event may have changed the state list and left the old
        // pointer dangling.
        state = Current();
        if (!state) return;
    }

    for (const AnimatorTransition& t : transitions) {
        if (t.trigger.empty() && t.boolName.empty()) continue;
        // With an empty `from`, only a transition to the current state is passed over. One that
        // names the same state in `from` and `to` does restart it.
        if (t.from.empty() ? t.to == current_ : t.from != current_) continue;
        if (!t.trigger.empty() && !triggers_.contains(t.trigger)) continue;
        // A bool that was never set reads as false, so a transition that waits for false can be
        // taken at once.
        if (!t.boolName.empty() && GetBool(t.boolName) != t.value) continue;
        const AnimatorState* target = FindState(t.to);
        // The target is checked before the trigger is erased, so a transition to an unknown state
        // doesn't use the trigger up.
        if (!target) continue;
        if (!t.trigger.empty()) triggers_.erase(t.trigger);
        Enter(*target);
        return;
    }

    if (!state->loop && stateTime_ + kEndSlack >= state->length) {
        // Time past the end is cut off: a state of length 1 that reached 1.01 holds at 1, and
        // normalizedTime() then reads exactly 1.
        stateTime_ = std::max(0.0f, state->length);
        if (!state->next.empty())
            if (const AnimatorState* next = FindState(state->next)) Enter(*next);
    }
}

// ---------------------------------------------------------------- AnimSystem

void AnimSystem::Add(Animator& animator) {
    animators_.emplace_back(&animator);
}

void AnimSystem::PreUpdate() {
    // Animators that no longer exist are dropped here; nothing else takes them off the list.
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    if (animators_.empty()) return;
    const double dt = Engine::Get().deltaTime();
    // The loop runs over a copy because an event may create an animator, whose Awake adds to
    // animators_ and could move its storage. Such an animator takes its first step next frame.
    batch_.assign(animators_.begin(), animators_.end());
    for (const Ref<Animator>& r : batch_)
        if (Animator* a = r.Get(); a && a->isActiveAndEnabled()) a->Advance(dt);
    batch_.clear();
}

// ---------------------------------------------------------------- field tables

TRIFORM_DEFINE_TYPE(AnimationEvent, t) {
    TRIFORM_FIELDS(t, AnimationEvent, time, method)
        .Help("the method called, with no argument, on the animator's object");
    t.Help("time", "seconds into the state");
}

TRIFORM_DEFINE_TYPE(AnimatorState, t) {
    TRIFORM_FIELDS(t, AnimatorState, name, length, loop, next, events);
    t.Help("length", "seconds")
        .Help("next", "where a state that does not loop goes when it ends; empty: it stays");
}

TRIFORM_DEFINE_TYPE(AnimatorTransition, t) {
    // The data key is "bool", which C++ reserves as a keyword, so the member has another name.
    TRIFORM_FIELDS(t, AnimatorTransition, from, to, trigger)
        .Field("bool", &AnimatorTransition::boolName);
    TRIFORM_FIELDS(t, AnimatorTransition, value);
    t.Help("from", "empty: from any state")
        .Help("trigger", "taken when this trigger is set (empty: no trigger needed)")
        .Help("bool", "taken when this bool has `value` (empty: no bool needed)");
}

TRIFORM_DEFINE_TYPE(Animator, t) {
    TRIFORM_FIELDS(t, Animator, states, transitions, defaultState, speed)
        .Method("Play", &Animator::Play)
        .Method("SetTrigger", &Animator::SetTrigger);
    t.Help("defaultState", "empty: the first state").Help("speed", "how fast states play");
}

}  // namespace engine

#pragma once
// Animation state machines as state. The states, their lengths and the transitions between
// them are scene data; the game plays states by name and sets parameters, and reads back which
// state is current, so "wait for the animation" can be timed from StateLength().
//
// Each frame's input step moves every animator that is enabled on an active object: the state's
// time advances by the frame's game time, then at most one change happens:
//  1. the first transition (in list order) from the current state, or from any state, whose
//     conditions all hold; a trigger it names is used up. A transition from any state never
//     re-enters the state that is already current.
//  2. otherwise, a state that does not loop and has reached its length moves on to its `next`
//     state, if it names one; without one it holds its last pose.
// So a trigger fired or a bool set during a frame takes effect at the start of the next one.
// Triggers stay set until a transition uses them. A switched-off animator keeps its state and
// parameters and does not advance.
//
// Animation events call a method by name, with no argument, on every component of the
// animator's object that lists it, when the state's time passes the event's time.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace engine {

struct AnimationEvent {
    TRIFORM_RECORD(AnimationEvent)
    float time = 0.0f;  // seconds into the state
    std::string method;
};

struct AnimatorState {
    TRIFORM_RECORD(AnimatorState)
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::string next;  // where a state that does not loop goes when it ends; empty: stay
    std::vector<AnimationEvent> events;
};

// From `from` (empty: any state) to `to` once every condition given holds: the trigger (if
// named) is set, and the bool (if named) has the value `value`.
struct AnimatorTransition {
    TRIFORM_RECORD(AnimatorTransition)
    std::string from;
    std::string to;
    std::string trigger;
    std::string boolName;
    bool value = true;
};

class Animator : public Component {
    TRIFORM_COMPONENT(Animator)
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state
    float speed = 1.0f;

    // Enters the state now, from its start. An unknown state is a warning and changes nothing.
    void Play(const std::string& state);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;  // false when never set
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    // The current state (before the first one is entered, the default state).
    std::string currentState() const;
    // Seconds spent in the current state, and that over its length (loops count on: 2.5 is
    // halfway through the third pass).
    float stateTime() const { return static_cast<float>(stateTime_); }
    float normalizedTime() const;
    bool HasState(std::string_view name) const;
    // The state's length in seconds; 0 for an unknown state.
    float StateLength(std::string_view name) const;

    void Awake() override;

    // The animation system's step: `seconds` of game time.
    void Advance(double seconds);

  private:
    const AnimatorState* FindState(std::string_view name) const;
    const AnimatorState* Current() const;
    void Enter(const AnimatorState& state);
    void FireEvents(const AnimatorState& state, double from, double to);

    std::string current_;
    double stateTime_ = 0.0;
    std::map<std::string, bool, std::less<>> bools_;
    std::set<std::string, std::less<>> triggers_;
};

class AnimSystem : public EngineSystem {
  public:
    // Room for a level's animators from the start, so that one switched on mid-level does
    // not grow the lists.
    AnimSystem() {
        animators_.reserve(256);
        batch_.reserve(256);
    }
    SystemOrder Order() const override { return SystemOrder::Animation; }
    void PreUpdate() override;
    void Add(Animator& animator);

  private:
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animator>> batch_;
};

void RegisterAnimTypes();

}  // namespace engine

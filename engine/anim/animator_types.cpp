// The field tables of the animation classes, and the library's registration.

#include "engine/anim/animator.h"
#include "engine/scene/field_traits.h"

namespace engine {

TRIFORM_DEFINE_TYPE(AnimationEvent, t) {
    t.Field("time", &AnimationEvent::time).Field("method", &AnimationEvent::method);
}

TRIFORM_DEFINE_TYPE(AnimatorState, t) {
    t.Field("name", &AnimatorState::name)
        .Field("length", &AnimatorState::length)
        .Field("loop", &AnimatorState::loop)
        .Field("next", &AnimatorState::next)
        .Field("events", &AnimatorState::events);
}

TRIFORM_DEFINE_TYPE(AnimatorTransition, t) {
    t.Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("trigger", &AnimatorTransition::trigger)
        .Field("bool", &AnimatorTransition::boolName)
        .Field("value", &AnimatorTransition::value);
}

TRIFORM_DEFINE_TYPE(Animator, t) {
    t.Field("states", &Animator::states)
        .Field("transitions", &Animator::transitions)
        .Field("defaultState", &Animator::defaultState)
        .Field("speed", &Animator::speed)
        .Method("Play", &Animator::Play)
        .Method("SetTrigger", &Animator::SetTrigger);
}

void RegisterAnimTypes() {
    TypeRegistry::Add<Animator>();
}

}  // namespace engine

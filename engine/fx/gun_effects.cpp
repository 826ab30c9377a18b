/*
 * Decides whether a point light or a tracer is on right now, from its own settings and the
 * ParticleSystem on the same object, and lists the fields of both for reflection with their help
 * texts. Nothing is stored here, so the answer changes as soon as the effect starts or stops.
 */
#include "engine/fx/gun_effects.h"

#include "engine/core/game_object.h"
#include "engine/fx/particle_system.h"
#include "engine/scene/field_traits.h"

namespace engine {

bool EffectPlaysOn(const Component& component) {
    const auto* effect = component.GetComponent<ParticleSystem>();
    return effect && effect->isPlaying();
}

bool PointLight::lit() const {
    if (!isActiveAndEnabled() || intensity <= 0.0f || range <= 0.0f) return false;
    // With withEffect set and no particle effect on the object, the light stays dark.
    return !withEffect || EffectPlaysOn(*this);
}

bool Tracer::firing() const {
    return isActiveAndEnabled() && rounds > 0 && length > 0.0f && EffectPlaysOn(*this);
}

TRIFORM_DEFINE_TYPE(PointLight, t) {
    TRIFORM_FIELDS(t, PointLight, color, intensity, range, withEffect);
    t.Help("range", "metres; nothing beyond is lit")
        .Help("withEffect", "lit only while the object's particle effect plays");
}

TRIFORM_DEFINE_TYPE(Tracer, t) {
    TRIFORM_FIELDS(t, Tracer, color, length, speed, streak, width, rounds);
    t.Help("length", "metres along the object's forward axis at most; solid things stop it first")
        .Help("speed", "metres a second")
        .Help("streak", "metres, one round's streak")
        .Help("rounds", "rounds in flight at once, while the object's particle effect plays");
}

}  // namespace engine

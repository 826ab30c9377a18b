#pragma once
// Two effects that go with a particle effect on the same object and last as long as it plays:
// a point light (a muzzle's glow on what stands around it) and tracer rounds (streaks that fly
// along the object's forward axis until they strike something solid or reach their length).
// The simulation only keeps them as state; a front end lights and draws them.

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

class ParticleSystem;

class PointLight : public Component {
    TRIFORM_COMPONENT(PointLight)
    Color color{1.0f, 0.8f, 0.45f, 1.0f};
    float intensity = 1.0f;
    float range = 8.0f;  // metres; no light beyond
    // Lit only while the object's particle effect plays (always, without one, when false).
    bool withEffect = true;

    // Whether it gives light now.
    bool lit() const;
};

class Tracer : public Component {
    TRIFORM_COMPONENT(Tracer)
    Color color{1.0f, 0.85f, 0.4f, 1.0f};
    float length = 50.0f;  // metres along the forward axis at most
    float speed = 180.0f;  // metres a second
    float streak = 3.0f;   // metres, the length of one round's streak
    float width = 0.12f;
    int rounds = 3;  // in flight at once

    // Whether rounds fly now: the object's particle effect plays.
    bool firing() const;
};

// Whether the particle effect on `component`'s object plays (false without one).
bool EffectPlaysOn(const Component& component);

}  // namespace engine

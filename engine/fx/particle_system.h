#pragma once
// Particle effects as state: whether an effect plays, and for how long it has. An effect that
// does not loop stops by itself once it has played for `duration` of game time (counted in each
// frame's input step, like audio); a looping one plays until stopped. Switching the object off
// stops the effect; switching it on again plays it afresh when playOnAwake is set.

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace engine {

class ParticleSystem : public Component {
    TRIFORM_COMPONENT(ParticleSystem)
    float duration = 1.0f;  // seconds
    bool loop = false;
    bool playOnAwake = false;
    Color startColor = Color::White();  // for the front end
    float startSize = 1.0f;

    // Starts the effect from its beginning; an effect that plays already goes on as it was.
    // Nothing happens while the effect's object is switched off.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds since the effect started (0 when it does not play).
    float time() const { return playing_ ? static_cast<float>(time_) : 0.0f; }

    void OnEnable() override;
    void OnDisable() override;

    // The effects system's step.
    void Advance(double seconds);

  private:
    bool playing_ = false;
    bool tracked_ = false;
    double time_ = 0.0;
    friend class FxSystem;
};

class FxSystem : public EngineSystem {
  public:
    // Room for a fight's effects from the start, so that one played mid-level does not grow
    // the list.
    FxSystem() { playing_.reserve(256); }
    SystemOrder Order() const override { return SystemOrder::Effects; }
    void PreUpdate() override;
    void Add(ParticleSystem& effect);

  private:
    std::vector<Ref<ParticleSystem>> playing_;
};

void RegisterFxTypes();

}  // namespace engine

/*
 * Runs each effect's clock on game time. Play puts the effect in FxSystem's list; PreUpdate then
 * feeds it the frame's time through Advance and drops it once it has stopped or its reference no
 * longer resolves. Stop clears the playing state alone, so the list entry stays until the next
 * PreUpdate.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/scene/field_traits.h"

namespace engine {
namespace {

// Game time is summed frame by frame; an effect that ends "exactly" on a frame must end there.
constexpr double kEndSlack = 1e-6;

}  // namespace

void ParticleSystem::Play() {
    if (playing_ || !isActiveAndEnabled()) return;
    playing_ = true;
    time_ = 0.0;
    // An effect stopped and played again between two PreUpdates is still in the list. tracked_
    // keeps it from being added twice, which would advance it twice a frame.
    if (!tracked_) {
        tracked_ = true;
        Engine::Get().System<FxSystem>().Add(*this);
    }
}

void ParticleSystem::Stop() {
    playing_ = false;
    time_ = 0.0;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop();
}

void ParticleSystem::Advance(double seconds) {
    if (!playing_ || seconds <= 0) return;
    time_ += seconds;
    if (!loop && time_ + kEndSlack >= duration) Stop();
}

void FxSystem::Add(ParticleSystem& effect) {
    playing_.emplace_back(&effect);
}

void FxSystem::PreUpdate() {
    if (playing_.empty()) return;
    const double dt = Engine::Get().deltaTime();
    std::erase_if(playing_, [&](const Ref<ParticleSystem>& ref) {
        ParticleSystem* p = ref.Get();
        if (!p) return true;
        p->Advance(dt);
        if (p->isPlaying()) return false;
        p->tracked_ = false;
        return true;
    });
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(ParticleSystem, t) {
    TRIFORM_FIELDS(t, ParticleSystem, duration, loop, playOnAwake, startColor, startSize)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop);
    t.Help("duration", "seconds one run of the effect lasts");
}

}  // namespace engine

// The field table of the particle effect, and the library's registration.

#include "engine/fx/particle_system.h"
#include "engine/scene/field_traits.h"

namespace engine {

TRIFORM_DEFINE_TYPE(ParticleSystem, t) {
    t.Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("startSize", &ParticleSystem::startSize)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop);
}

void RegisterFxTypes() {
    TypeRegistry::Add<ParticleSystem>();
}

}  // namespace engine

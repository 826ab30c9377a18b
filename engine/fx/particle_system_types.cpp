// The effects library's registration; the field table sits with its class.

#include "engine/core/reflect.h"
#include "engine/fx/gun_effects.h"
#include "engine/fx/particle_system.h"

namespace engine {

void RegisterFxTypes() {
    TypeRegistry::Add<ParticleSystem>();
    TypeRegistry::Add<PointLight>();
    TypeRegistry::Add<Tracer>();
}

}  // namespace engine

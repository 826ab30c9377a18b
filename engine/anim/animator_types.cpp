// The animation library's registration; the field tables sit with their classes.

#include "engine/anim/animator.h"
#include "engine/core/reflect.h"

namespace engine {

void RegisterAnimTypes() {
    TypeRegistry::Add<Animator>();
}

}  // namespace engine

// The minimap package's registration; the field tables sit with their classes.

#include "engine/core/reflect.h"
#include "engine/packages/minimap/minimap.h"

namespace engine {

void RegisterMinimapTypes() {
    TypeRegistry::Add<Minimap>();
    TypeRegistry::Add<MinimapMarker>();
}

}  // namespace engine

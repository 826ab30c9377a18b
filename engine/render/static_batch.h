#pragma once
// Marks an object whose mesh renderers (its own and those of everything below it) stay where
// they are: a forest, the dressing of a place. The front end may then merge their triangles
// once into a few large runs, by area, and draw those instead of each renderer on its own; a
// renderer below that is switched on or off, moved or given another material has its run
// built again.

#include "engine/core/component.h"

namespace engine {

class StaticBatch : public Component {
    TRIFORM_COMPONENT(StaticBatch)
    float chunk = 24.0f;  // metres along a side of the area one run covers
};

}  // namespace engine

#include "engine/core/reflect.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/scene/field_traits.h"

namespace engine {

TRIFORM_DEFINE_TYPE(Minimap, t) {
    t.Field("target", &Minimap::target_)
        .Field("range", &Minimap::range)
        .Field("rotateWithTarget", &Minimap::rotateWithTarget);
}

TRIFORM_DEFINE_TYPE(MinimapMarker, t) {
    t.Field("color", &MinimapMarker::color)
        .Field("size", &MinimapMarker::size)
        .Field("fadeTime", &MinimapMarker::fadeTime)
        .Method("DestroyMarker", &MinimapMarker::DestroyMarker);
}

void RegisterMinimapTypes() {
    TypeRegistry::Add<Minimap>();
    TypeRegistry::Add<MinimapMarker>();
}

}  // namespace engine

#include "frontend/frontend_types.h"

#include "engine/scene/field_traits.h"

namespace game {

void RegisterFrontendTypes() {}

}  // namespace game

#include "forms/forms_types.h"

#include "engine/scene/field_traits.h"

namespace game {

void RegisterFormsTypes() {}

}  // namespace game

#include "combat/combat_types.h"

#include "engine/scene/field_traits.h"

namespace game {

void RegisterCombatTypes() {}

}  // namespace game

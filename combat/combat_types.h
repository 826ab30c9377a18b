#pragma once

namespace game {
// Adds the component classes of combat: the forms' health, kill zones, buildings, soldiers,
// spawner, the gun to the type registry.
void RegisterCombatTypes();
}  // namespace game

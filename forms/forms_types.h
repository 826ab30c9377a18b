#pragma once

namespace game {
// Adds the component classes of the forms: form changes' helpers, control panels, pickups, car
// lights to the type registry.
void RegisterFormsTypes();
}  // namespace game

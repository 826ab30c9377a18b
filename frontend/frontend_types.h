#pragma once

namespace game {
// Adds the component classes of the front end: the menu scenes' controllers and the object rotator
// to the type registry.
void RegisterFrontendTypes();
}  // namespace game

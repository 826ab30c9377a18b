#pragma once

namespace game {

// Adds the whole game layer's component classes and records to the type registry: the
// session's own, then those of forms/, combat/ and frontend/.
void RegisterGameTypes();

}  // namespace game

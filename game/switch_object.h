#pragma once
// Switching scene objects that the scene data may leave empty.

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

// An empty reference (never set, or its object destroyed) is left alone.
inline void SwitchObject(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* o = object.Get()) o->SetActive(on);
}

}  // namespace game

#pragma once
// Copies of templates and of live objects.
//
// A copy is built inert, its fields are set and its references resolved, then it wakes: Awake
// and OnEnable run inside Instantiate (parents before children, components in order), Start
// before its first Update in a later frame. References inside the copied tree point into the
// copy; references to objects outside it point at the same outside objects. The copy is active
// unless the template (or the original) is switched off. It belongs to the active scene.

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/scene/asset.h"

namespace engine {

// The template's own position and rotation. nullptr, with an error, for an empty handle.
GameObject* Instantiate(const Template& tmpl);
// At a world position and rotation; under `parent` when given (keeping that world pose).
GameObject* Instantiate(const Template& tmpl, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

// A copy of a live object and its children, through the classes' field tables: what a scene
// file could set is copied, run-time state is not.
GameObject* Instantiate(const GameObject& original);
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

}  // namespace engine

#pragma once
// The control panels exist once each: the first panel of a class to wake keeps the class-wide
// handle, and a second one takes its own object (with its buttons) out of the scene. A destroyed
// panel leaves the handle empty, so after a scene reload the new panel takes it.

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace game {

// True when `panel` is now the instance; false when it destroyed itself.
template <class Panel>
bool RegisterPanel(Panel& panel, engine::Ref<Panel>& instance, const char* className) {
    Panel* live = instance.Get();
    if (live && live != &panel && !live->gameObject().IsDestroying()) {
        engine::Log::Warning(std::string("A second ") + className + " on " +
                             engine::ObjectPath(panel.gameObject()) + " removes itself !");
        engine::GameObject::Destroy(&panel.gameObject());
        return false;
    }
    instance = &panel;
    return true;
}

}  // namespace game

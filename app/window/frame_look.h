#pragma once
// A hash of everything a frame shows, 3D view and UI, so that a frame that looks like the
// last one drawn need not be drawn again. Every field the GL side reads when it draws goes in.

#include <cstdint>

#include "app/window/gl_ui.h"
#include "app/window/scene_view.h"

namespace app::window {

std::uint64_t LookOf(const SceneFrame& scene, const UiFrame& ui);

}  // namespace app::window

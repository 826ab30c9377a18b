/*
 * Runs once at level start and only reads the controller found on the same object: its starting
 * form goes to the minimap, and its current player's camera rig is snapped into place. Each
 * missing piece is skipped, so a scene without a minimap still gets its camera framed.
 */
#include "forms/level_start_view.h"

#include <cstddef>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/packages/camera_rigs/third_person_camera.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/scene/field_traits.h"
#include "game/game_controller.h"

namespace game {

void LevelStartView::Start() {
    GameController* controller = GetComponent<GameController>();
    if (!controller) {
        engine::Log::Warning("LevelStartView on " + engine::ObjectPath(gameObject()) +
                             " has no GameController beside it !");
        return;
    }
    engine::GameObject* form = controller->PlayerMain.Get();
    if (engine::GameObject* map = controller->miniMap.Get())
        if (auto* minimap = map->GetComponent<engine::Minimap>()) minimap->SetTarget(form);
    // A negative currentPlayer turns into a huge unsigned value here, so the one range check below
    // rejects it too.
    const auto index = static_cast<std::size_t>(controller->currentPlayer);
    if (!form || index >= controller->Players.size()) return;
    if (engine::GameObject* camera = controller->Players[index].playerCamera.Get())
        if (auto* rig = camera->GetComponent<engine::ThirdPersonCamera>()) rig->Snap();
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(LevelStartView, t) {
    t.ExecutionOrder(100);
}

}  // namespace game

#pragma once
// Loading the next scene behind a loading screen: the load runs asynchronously while the old
// scene stays on screen, and a bar follows its progress.

#include <optional>

#include "engine/core/routine.h"
#include "engine/scene/scene_manager.h"

namespace engine {
class Slider;
}

namespace game {

// The bar's value for a load's progress. A load reports at most 0.9 until the new scene takes
// over, so from 0.9 on the bar shows full.
float LoadingBarValue(float progress);

// Sets the bar from the running load; with no load, or no bar, nothing changes.
void FollowLoad(const std::optional<engine::AsyncOperation>& load, engine::Slider* bar);

// Waits until the load has finished, or has failed (it could not start, or a newer load replaced
// it). A finished load replaces the scene, and the routine ends with it. Keep the routine in a
// named local of the caller rather than awaiting the call directly:
//   engine::Routine loading = WaitForLoad(*async);
//   co_await loading;
// g++ 12 destroys the temporaries of a co_await expression twice when the awaiting routine is
// ended while it waits, which is how every successful load ends it.
engine::Routine WaitForLoad(engine::AsyncOperation load);

}  // namespace game

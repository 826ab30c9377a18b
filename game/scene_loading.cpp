#include "game/scene_loading.h"

#include "engine/ui/ui.h"

namespace game {

float LoadingBarValue(float progress) {
    return progress >= 0.9f ? 1.0f : progress;
}

void FollowLoad(const std::optional<engine::AsyncOperation>& load, engine::Slider* bar) {
    if (!load || !bar) return;
    bar->SetValue(LoadingBarValue(load->progress()));
}

engine::Routine WaitForLoad(engine::AsyncOperation load) {
    // The test refers to the parameter instead of copying it: g++ 12 destroys the temporaries of
    // a co_await expression a second time when the routine is ended while it waits (the scene
    // load that finishes it does just that), and a copied handle would be released twice.
    auto finished = [&load] { return load.isDone() || load.failed(); };
    co_await engine::WaitUntil(finished);
}

}  // namespace game

#pragma once
// Drives the simulated ad SDK from the engine's frame: every frame, in the input step, the SDK
// runs what has fallen due by the unscaled time, so ads keep loading and closing while the game
// is paused. Creating the system also makes every Engine start and end with a fresh SDK, the
// way it does with the game's other class-wide instances.
//
//   engine::Engine::Get().System<engine::ads::AdSdkSystem>();  // once; later calls find it

#include "engine/core/engine.h"

namespace engine::ads {

class AdSdkSystem : public EngineSystem {
  public:
    AdSdkSystem();
    SystemOrder Order() const override { return SystemOrder::AdSdk; }
    void PreUpdate() override;
};

}  // namespace engine::ads

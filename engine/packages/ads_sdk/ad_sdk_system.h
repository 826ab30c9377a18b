#pragma once
// Drives the simulated ad SDK from the engine's frame: every frame, in the input step, the SDK
// runs what has fallen due by the unscaled time, so ads keep loading and closing while the game
// is paused. Creating the system also makes every Engine start and end with a fresh SDK, the
// way it does with the game's other class-wide instances.
//
// The system is the engine's ad handler: the ad actions queued in engine::Input (closing or
// clicking an ad, clicking a banner, answering the consent dialog) reach the SDK in the input
// step, whoever queued them.
//
//   engine::Engine::Get().System<engine::ads::AdSdkSystem>();  // once; later calls find it

#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace engine::ads {

class AdSdk;

class AdSdkSystem : public EngineSystem {
  public:
    AdSdkSystem();
    ~AdSdkSystem() override;
    SystemOrder Order() const override { return SystemOrder::AdSdk; }
    void PreUpdate() override;
};

// An ad action as the player's input gives it to the SDK (engine::Input::QueueAd). A consent
// detail other than "yes", "no" or "close" is logged and ignored.
void DeliverAdAction(AdSdk& sdk, Input::AdAction action, const std::string& detail);

}  // namespace engine::ads

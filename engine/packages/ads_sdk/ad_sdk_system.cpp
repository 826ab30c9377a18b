/*
 * Hooks the simulated ad SDK's reset into the engine's singletons and advances the SDK once per
 * PreUpdate.
 */
#include "engine/packages/ads_sdk/ad_sdk_system.h"

#include "engine/packages/ads_sdk/ad_sdk.h"

namespace engine::ads {

AdSdkSystem::AdSdkSystem() {
    Singletons::Register("AdSdk", &AdSdk::ResetForTests);
}

void AdSdkSystem::PreUpdate() {
    AdSdk::Instance().Update(Engine::Get().unscaledTime());
}

}  // namespace engine::ads

#pragma once
// Hears the ad SDK's events while it is enabled. The one event that matters to the game is the
// consent dialog having loaded: the listener then asks the wrapper to show it. Everything else
// is only logged, failures as errors.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/packages/ads_sdk/ad_sdk.h"

namespace ads {

class Mediation;

class AdEventListener : public engine::Component {
    TRIFORM_COMPONENT(AdEventListener)

    // The wrapper this listener belongs to; the Mediation on the same object when left empty.
    engine::Ref<Mediation> _demoGUI;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnAdEvent(const engine::ads::AdEventArgs& args);
    void OnConsentDialogLoaded();

    engine::ads::AdSdk::HandlerId handler_ = 0;
};

}  // namespace ads

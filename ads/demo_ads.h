#pragma once
// The controller of the ad kit's sample scene: when it starts it forces the privacy regulation
// to apply, loads the consent dialog and asks for one ad of each kind; each of its button
// operations goes through the facade.

#include "engine/core/component.h"

namespace ads {

class DemoAds : public engine::Component {
    TRIFORM_COMPONENT(DemoAds)

    void Start() override;

    void Interstitial();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ForceGDPR();
    void ShowConsent();
    void GrantConsent();
    void RevokeConsent();
    void LeaderBoard();
};

}  // namespace ads

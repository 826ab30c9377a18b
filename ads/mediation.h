#pragma once
// The game's one way to the ad mediation SDK. One wrapper lives for the whole run: it sits in
// the first scene, registers itself in Mediation::Instance when it is created and is kept
// across scene loads; a second copy removes its own object. When it starts it loads the
// remove-ads file and starts the SDK.
//
// Every ad operation walks its list of ad units, logs one line per unit and hands the unit to
// the SDK. Banners and interstitials are suppressed while both hideAds and the saved remove-ads
// flag are set; rewarded videos and the consent dialog are not shown while hideAds alone is set.
//
// The wrapper starts before every other component of its scene (its type table gives it the
// lowest execution order), so the first scene's own start calls already find the SDK started and
// the remove-ads record loaded.

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace ads {

// Where created banners sit on the screen; each value is the SDK's position of the same name.
enum class BannerPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    BottomLeft = 4,
    BottomCenter = 5,
    BottomRight = 6,
};

class Mediation : public engine::Component {
    TRIFORM_COMPONENT(Mediation)

    // The registered wrapper; null until the first one is created and after it is destroyed.
    static Mediation* Instance;

    Mediation();

    bool hideAds = false;
    BannerPosition bannerPosition = BannerPosition::TopCenter;
    // The defaults are the build's ad units (docs/ads.md); a scene may replace them.
    std::vector<std::string> _bannerAdUnits;
    std::vector<std::string> _interstitialAdUnits;
    std::vector<std::string> _rewardedVideoAdUnits;

    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RequestInterstitial();
    void ShowInterstitial();
    void RequestRewarded();
    void ShowRewarded();
    void LoadConsent();
    void ShowConsent();
    void GrantConsent();
    void RevokeConsent();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static bool IsAdUnitArrayNullOrEmpty(const std::vector<std::string>& adUnits);
    static void ResetInstance();
    void MakeSingleton();
    // hideAds together with the saved remove-ads flag.
    bool AdsRemoved() const;
};

}  // namespace ads

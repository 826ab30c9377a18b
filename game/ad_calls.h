#pragma once

namespace game {
// The scenes' calls into the ad wrapper, in one place. The wrapper comes with the splash scene;
// a scene started on its own has none, and then the call is only noted in the log.

void RequestBannerAd();
void RequestInterstitialAd();
void ShowInterstitialAd();
void LoadConsentAd();
void ShowBannerAd();

}  // namespace game

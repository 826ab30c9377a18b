#pragma once

namespace game {
// The gameplay scene's calls into the ad wrapper, in one place.

void RequestBannerAd();
void RequestInterstitialAd();
void ShowInterstitialAd();

}  // namespace game

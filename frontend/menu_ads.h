#pragma once
// The menu scenes' calls into the ad wrapper that the gameplay scene does not make (the shared
// ones are in game/ad_calls.h). The wrapper comes with the splash scene; a menu scene started on
// its own has none, and then the call is only noted in the log.

namespace game {

void LoadConsentAd();
void ShowBannerAd();

}  // namespace game

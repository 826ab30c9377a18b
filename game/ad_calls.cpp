/*
 * Forwards the scenes' ad calls to the shared ads::Mediation object. Each function looks it up
 * afresh through Wrapper, so a call made before the object exists is dropped, not queued.
 */
#include "game/ad_calls.h"

#include <string>

#include "ads/mediation.h"
#include "engine/core/log.h"

namespace game {

namespace {
// Returns null after logging the call's name, so callers must test the result before using it.
ads::Mediation* Wrapper(const char* call) {
    if (!ads::Mediation::Instance) engine::Log::Info(std::string("ad call: ") + call);
    return ads::Mediation::Instance;
}
}  // namespace

void RequestBannerAd() {
    if (ads::Mediation* ads = Wrapper("RequestBanner")) ads->RequestBanner();
}
void RequestInterstitialAd() {
    if (ads::Mediation* ads = Wrapper("RequestInterstitial")) ads->RequestInterstitial();
}
void ShowInterstitialAd() {
    if (ads::Mediation* ads = Wrapper("ShowInterstitial")) ads->ShowInterstitial();
}
void LoadConsentAd() {
    if (ads::Mediation* ads = Wrapper("LoadConsent")) ads->LoadConsent();
}
void ShowBannerAd() {
    if (ads::Mediation* ads = Wrapper("ShowBanner")) ads->ShowBanner();
}

}  // namespace game

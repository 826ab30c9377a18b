#include "game/ad_calls.h"

#include "ads/mediation.h"
#include "engine/core/log.h"

// The wrapper lives from the splash scene on; a gameplay scene started on its own has none, and
// then the request is only noted.
namespace {
Mediation* Wrapper(const char* call) {
    if (!Mediation::Instance) engine::Log::Info(std::string("ad call: ") + call);
    return Mediation::Instance;
}
}  // namespace

void RequestBannerAd() {
    if (Mediation* ads = Wrapper("RequestBanner")) ads->RequestBanner();
}
void RequestInterstitialAd() {
    if (Mediation* ads = Wrapper("RequestInterstitial")) ads->RequestInterstitial();
}
void ShowInterstitialAd() {
    if (Mediation* ads = Wrapper("ShowInterstitial")) ads->ShowInterstitial();
}

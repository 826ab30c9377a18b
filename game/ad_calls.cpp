#include "game/ad_calls.h"

#include "ads/mediation.h"
#include "engine/core/log.h"

namespace game {

// The wrapper lives from the splash scene on; a gameplay scene started on its own has none, and
// then the request is only noted.
namespace {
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

}  // namespace game

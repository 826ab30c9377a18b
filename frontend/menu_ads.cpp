/*
 * Looks up the ad mediation instance afresh on every call and forwards the call only when there is
 * one, logging the call's name otherwise.
 */
#include "frontend/menu_ads.h"

#include <string>

#include "ads/mediation.h"
#include "engine/core/log.h"

namespace game {

namespace {
ads::Mediation* Wrapper(const char* call) {
    if (!ads::Mediation::Instance) engine::Log::Info(std::string("ad call: ") + call);
    return ads::Mediation::Instance;
}
}  // namespace

void LoadConsentAd() {
    if (ads::Mediation* ads = Wrapper("LoadConsent")) ads->LoadConsent();
}
void ShowBannerAd() {
    if (ads::Mediation* ads = Wrapper("ShowBanner")) ads->ShowBanner();
}

}  // namespace game

/*
 * Runs two chained routines, one requesting ads and the next showing them through the same
 * operations a button can call. No wrapper pointer is held across a wait: each step looks it up
 * again, since it may be destroyed in between.
 */
#include "ads/ads_calling.h"

#include "ads/mediation.h"
#include "engine/core/log.h"

namespace ads {

namespace {

// The wrapper is expected to exist; a scene without one gets a warning instead of a crash.
Mediation* CallingWrapper() {
    if (Mediation::Instance == nullptr) engine::Log::Warning("Mediation Instance Not Found !");
    return Mediation::Instance;
}

}  // namespace

void AdsCalling::Start() {
    StartRoutine(RequestAds());
}

engine::Routine AdsCalling::RequestAds() {
    co_await engine::Wait(5.0f);
    if (Mediation* mediation = CallingWrapper()) {
        mediation->RequestBanner();
        mediation->RequestInterstitial();
        mediation->RequestRewarded();
    }
    // Runs even if no wrapper was found; each show step then looks again and warns again if there
    // is still none.
    StartRoutine(ShowAds());
}

engine::Routine AdsCalling::ShowAds() {
    co_await engine::Wait(2.0f);
    showbanner();
    co_await engine::Wait(2.0f);
    showinter();
    co_await engine::Wait(2.0f);
    showreward();
}

void AdsCalling::showbanner() {
    if (Mediation* mediation = CallingWrapper()) mediation->ShowBanner();
}

void AdsCalling::showinter() {
    if (Mediation* mediation = CallingWrapper()) {
        mediation->ShowInterstitial();
        // Requests the next interstitial at once, so that a later call can have one to show.
        mediation->RequestInterstitial();
    }
}

void AdsCalling::showreward() {
    if (Mediation* mediation = CallingWrapper()) {
        mediation->ShowRewarded();
        mediation->RequestRewarded();
    }
}

TRIFORM_DEFINE_TYPE(AdsCalling, t) {
    // Bindings go by these quoted names, so changing one breaks scenes that use it.
    t.Method("showbanner", &AdsCalling::showbanner)
        .Method("showinter", &AdsCalling::showinter)
        .Method("showreward", &AdsCalling::showreward);
}

}  // namespace ads

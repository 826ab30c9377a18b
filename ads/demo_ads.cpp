/*
 * Drives the sample scene's ads. Start makes one call through Vorn_AdsManager and then works on
 * Mediation directly, while the button methods pass straight to the facade, apart from
 * LeaderBoard, which loads another scene. The type table at the end lists the button methods by
 * name.
 */
#include "ads/demo_ads.h"

#include "ads/mediation.h"
#include "ads/vorn_ads_manager.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"

namespace ads {

void DemoAds::Start() {
    // Must come before LoadConsent, which loads the dialog only if the SDK says the regulation
    // applies. This is also the call that warns when there is no wrapper.
    Vorn_AdsManager::ForceGDPR();
    // The sample scene is meant to run behind a wrapper; without one the facade has already
    // said so, and there is nothing to ask.
    Mediation* mediation = Mediation::Instance;
    if (mediation == nullptr) return;
    mediation->LoadConsent();
    mediation->RequestBanner();
    mediation->RequestInterstitial();
    mediation->RequestRewarded();
}

void DemoAds::Interstitial() {
    // Ends in Mediation::ShowInterstitial, which also requests the next interstitial unless ads
    // are removed.
    Vorn_AdsManager::ShowAdvertisement();
}
void DemoAds::ShowBanner() {
    Vorn_AdsManager::ShowBanner();
}
void DemoAds::HideBanner() {
    Vorn_AdsManager::HideBanner();
}
void DemoAds::DestroyBanner() {
    Vorn_AdsManager::DestroyBanner();
}
void DemoAds::ForceGDPR() {
    Vorn_AdsManager::ForceGDPR();
}
void DemoAds::ShowConsent() {
    Vorn_AdsManager::ShowConsent();
}
void DemoAds::GrantConsent() {
    Vorn_AdsManager::GrantConsent();
}
void DemoAds::RevokeConsent() {
    Vorn_AdsManager::RevokeConsent();
}
void DemoAds::LeaderBoard() {
    engine::SceneManager::LoadScene("Vorn_LeaderboardSampleScene");
}

TRIFORM_DEFINE_TYPE(DemoAds, t) {
    t.Method("Interstitial", &DemoAds::Interstitial)
        .Method("ShowBanner", &DemoAds::ShowBanner)
        .Method("HideBanner", &DemoAds::HideBanner)
        .Method("DestroyBanner", &DemoAds::DestroyBanner)
        .Method("ForceGDPR", &DemoAds::ForceGDPR)
        .Method("ShowConsent", &DemoAds::ShowConsent)
        .Method("GrantConsent", &DemoAds::GrantConsent)
        .Method("RevokeConsent", &DemoAds::RevokeConsent)
        .Method("LeaderBoard", &DemoAds::LeaderBoard);
}

}  // namespace ads

/*
 * Forwards static calls to the wrapper in Mediation::Instance and keeps no state of its own. The
 * ad calls go through Wrapper, which warns and gives null when there is none; the show, grant and
 * revoke consent calls test the pointer themselves.
 */
#include "ads/vorn_ads_manager.h"

#include "ads/mediation.h"
#include "engine/core/log.h"
#include "engine/packages/ads_sdk/ad_sdk.h"

namespace ads {

using engine::Log;

namespace {

// The wrapper, or null after the warning every facade call gives without one.
Mediation* Wrapper() {
    if (Mediation::Instance == nullptr) Log::Warning("Mediation Instance Not Found !");
    return Mediation::Instance;
}

}  // namespace

void Vorn_AdsManager::ShowAdvertisement() {
    if (Mediation* mediation = Wrapper()) {
        // Records the call, not its result: ShowInterstitial may still return without showing
        // anything.
        Log::Info("Show Ad Called ---------->");
        mediation->ShowInterstitial();
    }
}

void Vorn_AdsManager::ShowBanner() {
    if (Mediation* mediation = Wrapper()) {
        Log::Info("Show Banner Called ---------->");
        mediation->ShowBanner();
    }
}

void Vorn_AdsManager::HideBanner() {
    if (Mediation* mediation = Wrapper()) {
        Log::Info("Hide Banner Called ---------->");
        mediation->HideBanner();
    }
}

void Vorn_AdsManager::DestroyBanner() {
    if (Mediation* mediation = Wrapper()) {
        Log::Info("Destroy Banner Called ---------->");
        mediation->DestroyBanner();
    }
}

void Vorn_AdsManager::ShowRewarded() {
    if (Mediation* mediation = Wrapper()) {
        Log::Info("Rewarded Video Ad Called ---------->");
        mediation->ShowRewarded();
    }
}

void Vorn_AdsManager::RemoveAdvertisements() {
    if (Mediation* mediation = Wrapper()) {
        // Hiding is a step of its own because hideAds stops only later operations and takes down
        // no banner already up.
        mediation->HideBanner();
        // From here on hideAds alone also stops rewarded videos and the consent dialog.
        mediation->hideAds = true;
    }
}

void Vorn_AdsManager::ForceGDPR() {
    // The wrapper is only a condition here; the call itself goes straight to the SDK.
    if (Wrapper()) engine::ads::AdSdk::Instance().ForceGdprApplicable();
}

// The consent calls stay silent without a wrapper.

void Vorn_AdsManager::ShowConsent() {
    if (Mediation::Instance) Mediation::Instance->ShowConsent();
}

void Vorn_AdsManager::GrantConsent() {
    if (Mediation::Instance) Mediation::Instance->GrantConsent();
}

void Vorn_AdsManager::RevokeConsent() {
    if (Mediation::Instance) Mediation::Instance->RevokeConsent();
}

}  // namespace ads

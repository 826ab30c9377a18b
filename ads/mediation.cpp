/*
 * Keeps one wrapper alive across scenes and turns ad operations into SDK calls, one per configured
 * ad unit. Awake settles which copy is the wrapper; Start then loads the remove-ads record and
 * starts the SDK, and the ad operations build on both. AdsRemoved gates banners and interstitials,
 * while ShowRewarded and ShowConsent look at hideAds alone. Past their gate, the show methods for
 * banners, interstitials and rewarded videos end with a new request.
 */
#include "ads/mediation.h"

#include "ads/ad_build_settings.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/packages/ads_sdk/ad_sdk.h"
#include "engine/packages/ads_sdk/ad_sdk_system.h"
#include "engine/scene/field_traits.h"
#include "save/remove_ads_save_data.h"
#include "save/remove_ads_save_load.h"

// The names follow the order of the enum's values, from TopLeft = 0 to BottomRight = 6; keep the
// two in step.
TRIFORM_ENUM_NAMES_IN(ads, BannerPosition, "TopLeft", "TopCenter", "TopRight", "Centered",
                      "BottomLeft", "BottomCenter", "BottomRight");

namespace ads {

using engine::Log;
using engine::ads::AdSdk;

namespace {

// RequestBanner logs this when ads are removed too, so the line alone does not prove an empty
// list.
constexpr const char* kNoBannerUnits = "No banner AdUnits available";
constexpr const char* kNoInterstitialUnits = "No Interstitial AdUnits available";

}  // namespace

Mediation* Mediation::Instance = nullptr;

Mediation::Mediation()
    : _bannerAdUnits(ads_build_settings::BannerAdUnits()),
      _interstitialAdUnits(ads_build_settings::InterstitialAdUnits()),
      _rewardedVideoAdUnits(ads_build_settings::RewardedVideoAdUnits()) {}

// Registered in MakeSingleton. It clears the pointer only and leaves the wrapper object alone.
void Mediation::ResetInstance() {
    Instance = nullptr;
}

bool Mediation::IsAdUnitArrayNullOrEmpty(const std::vector<std::string>& adUnits) {
    return adUnits.empty();
}

bool Mediation::AdsRemoved() const {
    // Both must hold: with hideAds set but no saved flag this is false, and banners and
    // interstitials go on.
    return hideAds && save::RemoveAdsSaveData::Instance.RemoveAds;
}

void Mediation::Awake() {
    // The SDK needs its frame tick wherever a wrapper exists.
    engine::Engine::Get().System<engine::ads::AdSdkSystem>();
    MakeSingleton();
}

void Mediation::MakeSingleton() {
    if (Instance == nullptr) {
        engine::Singletons::Register("Mediation.Instance", &Mediation::ResetInstance);
        Instance = this;
        // Keeps the whole object, so the other components on it survive scene loads as well.
        engine::GameObject::DontDestroyOnLoad(&gameObject());
    } else if (Instance != this) {
        // The whole object goes, along with any AdEventListener on it; until then OnAdEvent keeps
        // that listener quiet by checking IsDestroying.
        engine::GameObject::Destroy(&gameObject());
    }
}

void Mediation::OnDestroy() {
    // The check matters when a second copy is destroyed: it must not clear the pointer to the kept
    // wrapper.
    if (Instance == this) Instance = nullptr;
}

void Mediation::Start() {
    // A second copy is on its way out; the SDK and the remove-ads record are the first one's.
    if (Instance != this) return;

    // Starts from a default record, so values left over in the static cannot show through where
    // the load sets none.
    save::RemoveAdsSaveData::Instance = save::RemoveAdsSaveData();
    save::RemoveAdsSaveLoad::LoadProgress();

    // This comes after the load, so the remove-ads record is in place even when the SDK is not
    // started. Returning here also skips the interstitial and rewarded lists, whatever they hold.
    if (IsAdUnitArrayNullOrEmpty(_bannerAdUnits)) {
        // The SDK starts with a banner unit; without one every ad request would fail anyway.
        Log::Error(
            "No banner AdUnits have been assigned to Mediation, the ad SDK is not started. Set "
            "_bannerAdUnits in the inspector !");
        return;
    }
    AdSdk& sdk = AdSdk::Instance();
    // Index 0 exists because the empty list has returned above. The SDK is initialized before the
    // ad units of each kind are handed over.
    sdk.InitializeSdk(_bannerAdUnits[0]);
    sdk.LoadBannerPluginsForAdUnits(_bannerAdUnits);
    sdk.LoadInterstitialPluginsForAdUnits(_interstitialAdUnits);
    sdk.LoadRewardedVideoPluginsForAdUnits(_rewardedVideoAdUnits);
}

// --- banners ---

void Mediation::RequestBanner() {
    if (AdsRemoved()) {
        Log::Info(kNoBannerUnits);
        return;
    }
    const int position = static_cast<int>(bannerPosition);
    for (const std::string& adUnit : _bannerAdUnits) {
        Log::Info("requesting banner with AdUnit: " + adUnit);
        // The field accepts any integer, so the range is checked before the cast to the SDK's
        // enum: 1 creates a banner at TopCenter, 7 only leaves the log line above.
        if (position >= 0 && position <= 6) {
            AdSdk::Instance().CreateBanner(adUnit, static_cast<engine::ads::AdPosition>(position));
        }
    }
}

void Mediation::ShowBanner() {
    if (AdsRemoved()) return;
    if (IsAdUnitArrayNullOrEmpty(_bannerAdUnits)) {
        Log::Info(kNoBannerUnits);
    } else {
        for (const std::string& adUnit : _bannerAdUnits) {
            Log::Info("showing banner with AdUnit: " + adUnit);
            AdSdk::Instance().ShowBanner(adUnit, true);
        }
    }
    // Reached after the empty-list message too; the loop in RequestBanner then has nothing to
    // walk.
    RequestBanner();
}

// Has no AdsRemoved check, so banners already on screen can still be taken down once ads are
// removed.
void Mediation::HideBanner() {
    if (IsAdUnitArrayNullOrEmpty(_bannerAdUnits)) {
        Log::Info(kNoBannerUnits);
        return;
    }
    for (const std::string& adUnit : _bannerAdUnits) {
        Log::Info("hiding banner with AdUnit: " + adUnit);
        AdSdk::Instance().ShowBanner(adUnit, false);
    }
}

void Mediation::DestroyBanner() {
    if (IsAdUnitArrayNullOrEmpty(_bannerAdUnits)) {
        Log::Info(kNoBannerUnits);
        return;
    }
    for (const std::string& adUnit : _bannerAdUnits) {
        Log::Info("destroying banner with AdUnit: " + adUnit);
        AdSdk::Instance().DestroyBanner(adUnit);
    }
}

// --- interstitials ---

void Mediation::RequestInterstitial() {
    if (AdsRemoved()) {
        Log::Info(kNoInterstitialUnits);
        return;
    }
    for (const std::string& adUnit : _interstitialAdUnits) {
        Log::Info("requesting interstitial with AdUnit: " + adUnit);
        AdSdk::Instance().RequestInterstitialAd(adUnit, "", "");
    }
}

void Mediation::ShowInterstitial() {
    if (AdsRemoved()) return;
    if (IsAdUnitArrayNullOrEmpty(_interstitialAdUnits)) {
        Log::Info(kNoInterstitialUnits);
    } else {
        for (const std::string& adUnit : _interstitialAdUnits) {
            Log::Info("showing interstitial with AdUnit: " + adUnit);
            AdSdk::Instance().ShowInterstitialAd(adUnit);
        }
    }
    // The next request goes out right after the show calls, without waiting for the ad to be
    // dismissed.
    RequestInterstitial();
}

// --- rewarded videos ---

void Mediation::RequestRewarded() {
    // Requests are not gated: rewarded videos are still asked for while hideAds is set, and only
    // showing them stops.
    for (const std::string& adUnit : _rewardedVideoAdUnits) {
        Log::Info("requesting rewarded video with AdUnit: " + adUnit);
        AdSdk::Instance().RequestRewardedVideo(
            adUnit, {}, ads_build_settings::kRewardedVideoKeywords, "",
            ads_build_settings::kRewardedVideoLatitude, ads_build_settings::kRewardedVideoLongitude,
            ads_build_settings::kRewardedVideoCustomerId);
    }
}

void Mediation::ShowRewarded() {
    // The saved flag plays no part here, so hideAds alone also skips the new request at the end.
    if (hideAds) return;
    for (const std::string& adUnit : _rewardedVideoAdUnits) {
        Log::Info("showing rewarded video with AdUnit: " + adUnit);
        AdSdk::Instance().ShowRewardedVideo(adUnit, "");
    }
    RequestRewarded();
}

// --- consent ---

void Mediation::LoadConsent() {
    AdSdk& sdk = AdSdk::Instance();
    // Any answer other than Yes loads nothing, and no later try is set up here.
    if (sdk.IsGdprApplicable() == engine::ads::GdprApplies::Yes) sdk.LoadConsentDialog();
}

// Shows the dialog but does not load it, so LoadConsent has to come first; AdEventListener calls
// this when the SDK reports the dialog loaded.
void Mediation::ShowConsent() {
    if (hideAds) return;
    AdSdk& sdk = AdSdk::Instance();
    if (sdk.IsGdprApplicable() != engine::ads::GdprApplies::Yes) return;
    const engine::ads::ConsentStatus status = sdk.CurrentConsentStatus();
    // Only a user whose status is Unknown or Denied is asked; with any other status nothing is
    // shown.
    if (status == engine::ads::ConsentStatus::Unknown ||
        status == engine::ads::ConsentStatus::Denied) {
        sdk.ShowConsentDialog();
    }
}

void Mediation::GrantConsent() {
    AdSdk::Instance().GrantConsent();
}

void Mediation::RevokeConsent() {
    AdSdk::Instance().RevokeConsent();
}

TRIFORM_DEFINE_TYPE(Mediation, t) {
    TRIFORM_FIELDS(t, Mediation, hideAds, bannerPosition)
        .AnyInteger()
        .Help("where banners show; any other number requests banners but places none");
    TRIFORM_FIELDS(t, Mediation, _bannerAdUnits)
        .Default("the build's `TRIFORM_BANNER_AD_UNITS`")
        .Help("the first one also starts the ad SDK");
    TRIFORM_FIELDS(t, Mediation, _interstitialAdUnits)
        .Default("the build's `TRIFORM_INTERSTITIAL_AD_UNITS`");
    TRIFORM_FIELDS(t, Mediation, _rewardedVideoAdUnits)
        .Default("the build's `TRIFORM_REWARDED_VIDEO_AD_UNITS`");
    t.Help("hideAds",
           "with the saved remove-ads flag: no banners or interstitials; alone: no "
           "rewarded videos or consent dialog")
        .Method("RequestBanner", &Mediation::RequestBanner)
        .Method("ShowBanner", &Mediation::ShowBanner)
        .Method("HideBanner", &Mediation::HideBanner)
        .Method("DestroyBanner", &Mediation::DestroyBanner)
        .Method("RequestInterstitial", &Mediation::RequestInterstitial)
        .Method("ShowInterstitial", &Mediation::ShowInterstitial)
        .Method("RequestRewarded", &Mediation::RequestRewarded)
        .Method("ShowRewarded", &Mediation::ShowRewarded)
        .Method("LoadConsent", &Mediation::LoadConsent)
        .Method("ShowConsent", &Mediation::ShowConsent)
        .Method("GrantConsent", &Mediation::GrantConsent)
        .Method("RevokeConsent", &Mediation::RevokeConsent)
        // Before everything else of the first scene: the splash screen asks for consent and a
        // banner in its own start, and those calls need a started SDK.
        .ExecutionOrder(-1000);
}

}  // namespace ads

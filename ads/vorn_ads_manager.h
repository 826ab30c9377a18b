#pragma once

namespace ads {
// The ad kit's facade: class operations that check for the wrapper, log the call and forward
// it. The game's scenes call Mediation directly; the kit's sample scene comes through here.

class Vorn_AdsManager {
  public:
    Vorn_AdsManager() = delete;

    static void ShowAdvertisement();
    static void ShowBanner();
    static void HideBanner();
    static void DestroyBanner();
    static void ShowRewarded();
    // Hides the banners and keeps banners and interstitials away for the rest of the run,
    // provided the saved remove-ads flag is set too. Neither the flag nor its file is touched.
    static void RemoveAdvertisements();
    // Makes the privacy regulation apply, whatever the SDK found out.
    static void ForceGDPR();
    static void ShowConsent();
    static void GrantConsent();
    static void RevokeConsent();
};

}  // namespace ads

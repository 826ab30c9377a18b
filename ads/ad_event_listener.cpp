/*
 * Turns the ad SDK's events into log lines and answers one of them with an action. Awake settles
 * which Mediation the component belongs to, OnEnable subscribes a handler with the AdSdk singleton
 * and OnDisable takes it back; handler_ carries the id between the two, and 0 means not
 * subscribed. Events arrive in OnAdEvent, which picks the text by kind. A loaded consent dialog
 * goes on to OnConsentDialogLoaded, which calls the wrapper registered in Mediation::Instance, not
 * _demoGUI; that field only decides whether the listener stays and subscribes.
 */
#include "ads/ad_event_listener.h"

#include <string>

#include "ads/mediation.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/field_traits.h"

namespace ads {

using engine::Log;
using engine::ads::AdEventArgs;
using engine::ads::AdEventKind;
using engine::ads::AdSdk;

namespace {

// The consent dialog belongs to no ad unit, so its failures name none.
void LogFailure(const char* action, const AdEventArgs& args) {
    // Action "Banner load" with unit "u1" and error "timeout" gives "Banner load failed for
    // AdUnit: u1 with error: timeout"; with an empty unit id the middle part drops out.
    Log::Error(std::string(action) + " failed" +
               (args.adUnitId.empty() ? "" : " for AdUnit: " + args.adUnitId) +
               " with error: " + args.error);
}

void LogEvent(const char* what, const AdEventArgs& args) {
    Log::Info(std::string(what) + (args.adUnitId.empty() ? "" : " for AdUnit: " + args.adUnitId));
}

}  // namespace

void AdEventListener::Awake() {
    // A reference set beforehand wins; the lookup on the same object is only the fallback.
    if (!_demoGUI) _demoGUI = GetComponent<Mediation>();
    if (!_demoGUI) {
        Log::Error("AdEventListener has no Mediation reference, set _demoGUI in the inspector !");
        // Removes this component alone, not the game object it sits on.
        engine::GameObject::Destroy(this);
    }
}

void AdEventListener::OnEnable() {
    // A listener without its wrapper is on its way out and must not hear anything meanwhile.
    if (!_demoGUI || handler_ != 0) return;
    // The lambda holds a bare this, so the subscription must not outlive the component; the kept
    // id is what lets OnDisable end it.
    handler_ = AdSdk::Instance().AddHandler([this](const AdEventArgs& args) { OnAdEvent(args); });
}

void AdEventListener::OnDisable() {
    // Covers a listener that never subscribed because it had no wrapper.
    if (handler_ == 0) return;
    AdSdk::Instance().RemoveHandler(handler_);
    // Back to 0 so that the next OnEnable subscribes again; with the old id left in place its
    // guard would return early.
    handler_ = 0;
}

void AdEventListener::OnConsentDialogLoaded() {
    Log::Info("Consent dialog loaded, showing it");
    if (Mediation::Instance) {
        // ShowConsent makes its own checks, so a loaded dialog can still stay unshown, for example
        // while hideAds is set.
        Mediation::Instance->ShowConsent();
    } else {
        Log::Warning("Mediation Instance Not Found !");
    }
}

void AdEventListener::OnAdEvent(const AdEventArgs& args) {
    // The listener of a second wrapper copy lives until the end of its frame; only the one of
    // the kept wrapper speaks.
    if (gameObject().IsDestroying()) return;
    // There is no default label, so a kind without a case here would pass without a log line.
    switch (args.kind) {
        case AdEventKind::ConsentDialogLoaded:
            OnConsentDialogLoaded();
            break;
        case AdEventKind::SdkInitialized:
            LogEvent("Ad SDK initialized", args);
            break;
        case AdEventKind::ConsentStatusChanged:
            // The inner parentheses are needed: + binds tighter than ?:, so without them the whole
            // joined text would become the condition.
            Log::Info(std::string("Consent status changed from ") +
                      engine::ads::ConsentStatusName(args.oldStatus) + " to " +
                      engine::ads::ConsentStatusName(args.newStatus) +
                      (args.canCollectPersonalInfo ? ", personal info may be collected"
                                                   : ", personal info may not be collected"));
            break;
        case AdEventKind::ConsentDialogFailed:
            LogFailure("Consent dialog", args);
            break;
        case AdEventKind::ConsentDialogShown:
            LogEvent("Consent dialog shown", args);
            break;
        case AdEventKind::ConsentDialogDismissed:
            LogEvent("Consent dialog dismissed", args);
            break;
        case AdEventKind::BannerLoaded:
            LogEvent("Banner loaded", args);
            break;
        case AdEventKind::BannerFailed:
            // LogFailure adds " failed" itself, so the action names the step that went wrong: this
            // reads "Banner load failed".
            LogFailure("Banner load", args);
            break;
        case AdEventKind::BannerClicked:
            LogEvent("Banner clicked", args);
            break;
        case AdEventKind::BannerExpanded:
            LogEvent("Banner expanded", args);
            break;
        case AdEventKind::BannerCollapsed:
            LogEvent("Banner collapsed", args);
            break;
        case AdEventKind::InterstitialLoaded:
            LogEvent("Interstitial loaded", args);
            break;
        case AdEventKind::InterstitialFailed:
            LogFailure("Interstitial", args);
            break;
        case AdEventKind::InterstitialShown:
            LogEvent("Interstitial shown", args);
            break;
        case AdEventKind::InterstitialClicked:
            LogEvent("Interstitial clicked", args);
            break;
        case AdEventKind::InterstitialDismissed:
            LogEvent("Interstitial dismissed", args);
            break;
        case AdEventKind::InterstitialExpired:
            LogEvent("Interstitial expired", args);
            break;
        case AdEventKind::RewardedVideoLoaded:
            LogEvent("Rewarded video loaded", args);
            break;
        case AdEventKind::RewardedVideoFailed:
            LogFailure("Rewarded video load", args);
            break;
        case AdEventKind::RewardedVideoExpired:
            LogEvent("Rewarded video expired", args);
            break;
        case AdEventKind::RewardedVideoShown:
            LogEvent("Rewarded video shown", args);
            break;
        case AdEventKind::RewardedVideoClicked:
            LogEvent("Rewarded video clicked", args);
            break;
        case AdEventKind::RewardedVideoFailedToPlay:
            // Worded apart from RewardedVideoFailed, so the log tells a video that did not load
            // from one that did not play.
            LogFailure("Rewarded video play", args);
            break;
        case AdEventKind::RewardedVideoReceivedReward:
            // The game grants nothing for a watched video; the event is only noted.
            LogEvent("Rewarded video finished", args);
            break;
        case AdEventKind::RewardedVideoClosed:
            LogEvent("Rewarded video closed", args);
            break;
        case AdEventKind::RewardedVideoLeavingApplication:
            LogEvent("Rewarded video leaving the application", args);
            break;
    }
}

TRIFORM_DEFINE_TYPE(AdEventListener, t) {
    // Lists the field that the error in Awake asks to have set in the inspector. handler_ stays
    // out, since its id has a meaning only while subscribed.
    TRIFORM_FIELDS(t, AdEventListener, _demoGUI);
}

}  // namespace ads

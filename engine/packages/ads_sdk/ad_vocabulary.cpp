/*
 * Gives the SDK's enum values and records their text form and checks the shape of ad unit ids. The
 * name functions are plain switches returning string literals, so the pointers stay valid for the
 * whole run and need no freeing. A value outside its enum, for example from an integer cast, falls
 * past the switch to a fixed name, so the result is never null.
 */
#include "engine/packages/ads_sdk/ad_vocabulary.h"

namespace engine::ads {

// Arguments are joined as they are, without quoting, so one that contains a comma looks like two.
// With name "F", args "a" and "b" and result "Yes" the text is "F(a, b) -> Yes"; without arguments
// the brackets stay, and an empty result drops the arrow.
std::string AdRecord::Text() const {
    std::string text = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += args[i];
    }
    text += ")";
    if (!result.empty()) text += " -> " + result;
    return text;
}

const char* AdPositionName(AdPosition position) {
    // The switch has no default, which lets a compiler warn when a new enumerator lacks a case;
    // the other name functions are built the same way.
    switch (position) {
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopCenter:
            return "TopCenter";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::Centered:
            return "Centered";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomCenter:
            return "BottomCenter";
        case AdPosition::BottomRight:
            return "BottomRight";
    }
    // Unlike the fallbacks of the privacy and kind names, this text belongs to no enumerator, so a
    // bad position stands out.
    return "Invalid";
}

const char* GdprAppliesName(GdprApplies answer) {
    switch (answer) {
        case GdprApplies::NotYetDetermined:
            return "NotYetDetermined";
        case GdprApplies::Yes:
            return "Yes";
        case GdprApplies::No:
            return "No";
    }
    // Same text as the real NotYetDetermined, so the name alone does not reveal an out-of-range
    // value.
    return "NotYetDetermined";
}

const char* ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::Denied:
            return "Denied";
        case ConsentStatus::Granted:
            return "Granted";
    }
    return "Unknown";
}

const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "Banner";
        case AdKind::Interstitial:
            return "Interstitial";
        case AdKind::RewardedVideo:
            return "RewardedVideo";
        case AdKind::ConsentDialog:
            return "ConsentDialog";
    }
    // An unlisted kind reads as a banner here; a new AdKind needs its own case to be told apart.
    return "Banner";
}

const char* AdEventName(AdEventKind kind) {
    switch (kind) {
        case AdEventKind::SdkInitialized:
            return "SdkInitialized";
        case AdEventKind::ConsentStatusChanged:
            return "ConsentStatusChanged";
        case AdEventKind::ConsentDialogLoaded:
            return "ConsentDialogLoaded";
        case AdEventKind::ConsentDialogFailed:
            return "ConsentDialogFailed";
        case AdEventKind::ConsentDialogShown:
            return "ConsentDialogShown";
        case AdEventKind::ConsentDialogDismissed:
            return "ConsentDialogDismissed";
        case AdEventKind::BannerLoaded:
            return "BannerLoaded";
        case AdEventKind::BannerFailed:
            return "BannerFailed";
        case AdEventKind::BannerClicked:
            return "BannerClicked";
        case AdEventKind::BannerExpanded:
            return "BannerExpanded";
        case AdEventKind::BannerCollapsed:
            return "BannerCollapsed";
        case AdEventKind::InterstitialLoaded:
            return "InterstitialLoaded";
        case AdEventKind::InterstitialFailed:
            return "InterstitialFailed";
        case AdEventKind::InterstitialShown:
            return "InterstitialShown";
        case AdEventKind::InterstitialClicked:
            return "InterstitialClicked";
        case AdEventKind::InterstitialDismissed:
            return "InterstitialDismissed";
        case AdEventKind::InterstitialExpired:
            return "InterstitialExpired";
        case AdEventKind::RewardedVideoLoaded:
            return "RewardedVideoLoaded";
        case AdEventKind::RewardedVideoFailed:
            return "RewardedVideoFailed";
        case AdEventKind::RewardedVideoExpired:
            return "RewardedVideoExpired";
        case AdEventKind::RewardedVideoShown:
            return "RewardedVideoShown";
        case AdEventKind::RewardedVideoClicked:
            return "RewardedVideoClicked";
        case AdEventKind::RewardedVideoFailedToPlay:
            return "RewardedVideoFailedToPlay";
        case AdEventKind::RewardedVideoReceivedReward:
            return "RewardedVideoReceivedReward";
        case AdEventKind::RewardedVideoClosed:
            return "RewardedVideoClosed";
        case AdEventKind::RewardedVideoLeavingApplication:
            return "RewardedVideoLeavingApplication";
    }
    // No event has this name, so it marks a kind without a case.
    return "Unknown";
}

// Checks form only, not whether the unit exists. Uppercase digits, dashes and surrounding spaces
// are refused, and so is an empty id, by its length.
bool IsValidAdUnitId(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace engine::ads

#pragma once
// The vocabulary of the simulated ad mediation SDK: banner positions, the privacy answers, the
// events it raises and the record it keeps of every call and event.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::ads {

// Where a banner sits on the screen.
enum class AdPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    BottomLeft = 4,
    BottomCenter = 5,
    BottomRight = 6,
};

// Whether the privacy regulation (GDPR) applies to this user.
enum class GdprApplies { NotYetDetermined, Yes, No };

// The consent the SDK holds for personalised ads; the integer values are the SDK's own.
enum class ConsentStatus { Unknown = 0, Denied = 1, Granted = 2 };

enum class AdKind { Banner, Interstitial, RewardedVideo, ConsentDialog };

enum class AdEventKind {
    SdkInitialized,
    ConsentStatusChanged,
    ConsentDialogLoaded,
    ConsentDialogFailed,
    ConsentDialogShown,
    ConsentDialogDismissed,
    BannerLoaded,
    BannerFailed,
    BannerClicked,
    BannerExpanded,
    BannerCollapsed,
    InterstitialLoaded,
    InterstitialFailed,
    InterstitialShown,
    InterstitialClicked,
    InterstitialDismissed,
    InterstitialExpired,
    RewardedVideoLoaded,
    RewardedVideoFailed,
    RewardedVideoExpired,
    RewardedVideoShown,
    RewardedVideoClicked,
    RewardedVideoFailedToPlay,
    RewardedVideoReceivedReward,
    RewardedVideoClosed,
    RewardedVideoLeavingApplication,
};

// One event. Each kind fills only the fields it names in docs/ads-sdk.md; the rest keep their
// defaults.
struct AdEventArgs {
    AdEventKind kind = AdEventKind::SdkInitialized;
    std::string adUnitId;
    std::string error;  // the failure events
    ConsentStatus oldStatus = ConsentStatus::Unknown;
    ConsentStatus newStatus = ConsentStatus::Unknown;
    bool canCollectPersonalInfo = false;
    std::string rewardLabel;  // RewardedVideoReceivedReward
    double rewardAmount = 0.0;
};

// Per-network settings a rewarded request may carry to the mediated networks.
struct MediationSetting {
    std::string network;
    std::vector<std::pair<std::string, std::string>> values;
};

// One line of the SDK's record: a call (with its result, for the two questions) or an event.
struct AdRecord {
    bool isEvent = false;
    std::string name;
    std::vector<std::string> args;
    std::string result;  // empty unless the call answers something
    // "CreateBanner(<id>, TopCenter)", "IsGdprApplicable() -> Yes"
    std::string Text() const;
};

const char* AdPositionName(AdPosition position);
const char* GdprAppliesName(GdprApplies answer);
const char* ConsentStatusName(ConsentStatus status);
const char* AdKindName(AdKind kind);
const char* AdEventName(AdEventKind kind);

// 32 lowercase hexadecimal digits, as the ad service issues them.
bool IsValidAdUnitId(std::string_view id);

}  // namespace engine::ads

#pragma once
// The simulated ad SDK on screen: a full-screen ad or the consent dialog covers everything
// (with a close button, and the two answers for the dialog), and banners that are shown and
// loaded sit as strips at their positions over the game's UI. Laid out in window pixels from
// the SDK's state; a click on them goes to the SDK, never to the game's UI.

#include <optional>
#include <string>
#include <vector>

#include "app/window/ui_view.h"
#include "engine/packages/ads_sdk/ad_sdk.h"

namespace app::window {

enum class AdAction { Swallow, Dismiss, ClickAd, Grant, Deny, ClickBanner };

struct AdButton {
    PixelRect rect;
    std::string label;
    AdAction action = AdAction::Dismiss;
};

struct AdBanner {
    PixelRect rect;
    std::string adUnitId;
};

struct AdOverlay {
    bool covering = false;
    bool dialog = false;  // the consent dialog, which asks rather than advertises
    PixelRect panel;
    std::string title;   // what covers the game
    std::string detail;  // its ad unit
    std::vector<AdButton> buttons;
    std::vector<AdBanner> banners;
};

AdOverlay LayoutAds(const engine::ads::AdSdk& sdk, const UiScreen& screen);

struct AdClick {
    AdAction action = AdAction::Swallow;
    std::string adUnitId;  // the banner's, for ClickBanner
};

// What a click at window pixel (x, y) does to the ads; nothing when it falls through to the
// game. While something covers the game every click stays with it.
std::optional<AdClick> AdClickAt(const AdOverlay& overlay, float x, float y);

// Tells the SDK.
void Apply(engine::ads::AdSdk& sdk, const AdClick& click);

}  // namespace app::window

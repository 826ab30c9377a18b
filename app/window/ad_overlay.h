#pragma once
// The simulated ad SDK on screen: a full-screen ad or the consent dialog covers everything
// (with a close button, and the two answers for the dialog), and banners that are shown and
// loaded sit as strips at their positions over the game's UI. Laid out in window pixels from
// the SDK's state; a click on them goes to the SDK, never to the game's UI.
//
// What covers the game owns the input: every click lands on it, and its buttons have keys
// (close Escape, Yes Y, No N) shown on them as key caps; other keys press nothing. What the
// player does to an ad is queued in engine::Input like any other input, so it reaches the SDK
// in the input step and a recorded session holds it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/ui_view.h"
#include "engine/packages/ads_sdk/ad_sdk.h"

namespace app::window {

// CloseDialog shuts the consent dialog unanswered (the settings' consent answer stands).
enum class AdAction { Swallow, Dismiss, ClickAd, Grant, Deny, CloseDialog, ClickBanner };

struct AdButton {
    PixelRect rect;
    std::string label;
    AdAction action = AdAction::Dismiss;
    std::string key;      // the engine's name of the key that presses it
    std::string keyHint;  // the key as shown on it (the window fills it in)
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

// What a key going down does to the ads: the button of what covers the game bound to it
// (Swallow for every other key), nothing when nothing covers the game.
std::optional<AdClick> AdKeyAt(const AdOverlay& overlay, std::string_view key);

// Queues it in engine::Input for the next input step (Swallow queues nothing).
void Apply(const AdClick& click);

}  // namespace app::window

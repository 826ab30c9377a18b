/*
 * Places ads and their buttons in window pixels from the ad SDK's state, and turns clicks and keys
 * on them into queued input. LayoutAds takes a snapshot, AdClickAt and AdKeyAt decide against that
 * snapshot alone, and Apply queues what they decided. No state is kept between calls, so a caller
 * has to lay out again once the SDK or the window has changed, or it decides against ads that are
 * no longer there.
 */
#include "app/window/ad_overlay.h"

#include "engine/core/input.h"

namespace app::window {
namespace {

using engine::ads::AdKind;
using engine::ads::AdPosition;

// A phone banner's size, in layout units.
constexpr float kBannerWidth = 320.0f;
constexpr float kBannerHeight = 50.0f;
constexpr float kCloseSize = 48.0f;
constexpr float kMargin = 16.0f;

const char* CoverTitle(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "Interstitial ad";
        case AdKind::RewardedVideo:
            return "Rewarded video";
        case AdKind::ConsentDialog:
            return "May we show you personalised ads?";
        case AdKind::Banner:
            break;
    }
    return "Ad";
}

// Starts at the top centre; the first switch moves the banner sideways, the second moves it down.
// A layout of 800 by 600 at scale 2 is 1600 by 1200 pixels and the banner 640 by 100, so
// BottomRight gives x 960 to 1600 and y 1100 to 1200.
PixelRect BannerRect(AdPosition position, const UiScreen& screen) {
    const float w = screen.layoutSize.x * screen.scale, h = screen.layoutSize.y * screen.scale;
    const float bw = kBannerWidth * screen.scale, bh = kBannerHeight * screen.scale;
    float x = (w - bw) / 2, y = 0;
    switch (position) {
        case AdPosition::TopLeft:
        case AdPosition::BottomLeft:
            x = 0;
            break;
        case AdPosition::TopRight:
        case AdPosition::BottomRight:
            x = w - bw;
            break;
        default:
            break;
    }
    switch (position) {
        case AdPosition::Centered:
            y = (h - bh) / 2;
            break;
        case AdPosition::BottomLeft:
        case AdPosition::BottomCenter:
        case AdPosition::BottomRight:
            y = h - bh;
            break;
        default:
            break;
    }
    return {x, y, x + bw, y + bh};
}

}  // namespace

AdOverlay LayoutAds(const engine::ads::AdSdk& sdk, const UiScreen& screen) {
    AdOverlay overlay;
    const float s = screen.scale;
    const float w = screen.layoutSize.x * s, h = screen.layoutSize.y * s;
    // Banners are laid out even when something covers the game; AdClickAt is what keeps clicks
    // from reaching them then.
    for (const auto& banner : sdk.Banners())
        if (banner.shown && banner.loaded)
            overlay.banners.push_back({BannerRect(banner.position, screen), banner.adUnitId});
    if (const auto cover = sdk.Covering()) {
        overlay.covering = true;
        overlay.panel = {0, 0, w, h};
        overlay.title = CoverTitle(cover->kind);
        overlay.detail = cover->adUnitId;
        // At scale 1 in a window 800 wide, the close button spans x 688 to 784 and y 16 to 64.
        const float m = kMargin * s, c = kCloseSize * s;
        // Set before the close button is built, because that button's action depends on it.
        overlay.dialog = cover->kind == AdKind::ConsentDialog;
        // Twice as wide as high, so its key cap stands clear of the X.
        overlay.buttons.push_back({{w - m - 2 * c, m, w - m, m + c},
                                   "X",
                                   overlay.dialog ? AdAction::CloseDialog : AdAction::Dismiss,
                                   "Escape",
                                   {}});
        if (overlay.dialog) {
            // The answers sit side by side around the middle, just below half height. At scale 1
            // in 800 by 600, Yes spans x 180 to 380 and No 420 to 620, both y 340 to 400.
            const float bw = 200 * s, bh = 60 * s, gap = 40 * s, y = h / 2 + 40 * s;
            overlay.buttons.push_back({{w / 2 - gap / 2 - bw, y, w / 2 - gap / 2, y + bh},
                                       "Yes",
                                       AdAction::Grant,
                                       "Y",
                                       {}});
            overlay.buttons.push_back({{w / 2 + gap / 2, y, w / 2 + gap / 2 + bw, y + bh},
                                       "No",
                                       AdAction::Deny,
                                       "N",
                                       {}});
        }
    }
    return overlay;
}

std::optional<AdClick> AdClickAt(const AdOverlay& overlay, float x, float y) {
    if (overlay.covering) {
        // Buttons are tried before the body, otherwise pressing the X would count as following the
        // ad.
        for (const auto& b : overlay.buttons)
            if (b.rect.Contains(x, y)) return AdClick{b.action, {}};
        // The consent dialog has nothing to follow; an ad's body opens its advertiser.
        return AdClick{overlay.dialog ? AdAction::Swallow : AdAction::ClickAd, {}};
    }
    // Goes from the last banner to the first, so where two overlap the later one in the list takes
    // the click.
    for (auto it = overlay.banners.rbegin(); it != overlay.banners.rend(); ++it)
        if (it->rect.Contains(x, y)) return AdClick{AdAction::ClickBanner, it->adUnitId};
    return std::nullopt;
}

std::optional<AdClick> AdKeyAt(const AdOverlay& overlay, std::string_view key) {
    if (!overlay.covering) return std::nullopt;
    // Keys match by the engine's exact name, so Escape gives CloseDialog on the consent dialog and
    // Dismiss on an ad.
    for (const auto& b : overlay.buttons)
        if (b.key == key) return AdClick{b.action, {}};
    return AdClick{AdAction::Swallow, {}};
}

void Apply(const AdClick& click) {
    using engine::Input;
    switch (click.action) {
        case AdAction::Swallow:
            break;
        case AdAction::Dismiss:
            Input::QueueAd(Input::AdAction::Close);
            break;
        case AdAction::ClickAd:
            Input::QueueAd(Input::AdAction::Click);
            break;
        case AdAction::Grant:
            Input::QueueAd(Input::AdAction::Consent, "yes");
            break;
        case AdAction::Deny:
            Input::QueueAd(Input::AdAction::Consent, "no");
            break;
        // Closing the dialog is sent as a consent answer of its own, not as the Close that ends an
        // ad.
        case AdAction::CloseDialog:
            Input::QueueAd(Input::AdAction::Consent, "close");
            break;
        // Carries the ad unit, since several banners can be up at once; ClickAd above sends none.
        case AdAction::ClickBanner:
            Input::QueueAd(Input::AdAction::Click, click.adUnitId);
            break;
    }
}

}  // namespace app::window

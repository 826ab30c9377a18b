/*
 * Runs the ad SDK on a hand-driven clock, lays out what it shows over a 640 by 360 window, and
 * checks which action a click or key turns into. LayoutAds gives a picture of the SDK at one
 * moment, so the tests lay out again after the clock moves or an action is delivered. AdClickAt
 * and AdKeyAt only look up an action in that picture. To carry one out, Press queues it and starts
 * an input frame, whose handler passes it to the SDK.
 */
#include "app/window/ad_overlay.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/packages/ads_sdk/ad_sdk_system.h"

using namespace app::window;

namespace {

using app::window::AdAction;
using app::window::AdClickAt;
using app::window::AdKeyAt;
using app::window::LayoutAds;
using app::window::PixelRect;
using app::window::UiScreen;
using engine::ads::AdPosition;
using engine::ads::AdSdk;

// Two different ids, so a hit can be traced to the banner it landed on.
const std::string kUnit = "0123456789abcdef0123456789abcdef";
const std::string kOther = "fedcba9876543210fedcba9876543210";

class AdOverlayTest : public ::testing::Test {
  protected:
    AdOverlayTest() {
        sdk.InitializeSdk(kUnit);
        sdk.LoadBannerPluginsForAdUnits({kUnit, kOther});
        sdk.LoadInterstitialPluginsForAdUnits({kUnit});
        Update(1.0);
        // What the window queues reaches this SDK in the input step.
        engine::Input::SetAdHandler([this](engine::Input::AdAction a, const std::string& detail) {
            engine::ads::DeliverAdAction(sdk, a, detail);
        });
    }
    // The handler is held statically and captures this fixture, so it must be cleared before the
    // fixture's members go.
    ~AdOverlayTest() override { engine::Input::SetAdHandler(nullptr); }
    // Apply alone does not reach the SDK; BeginFrame runs the handler, so the action has been
    // delivered when this returns.
    void Press(const app::window::AdClick& click) {
        app::window::Apply(click);
        engine::Input::BeginFrame();
    }
    // The SDK is given the absolute time, not the step, so the steps add up in now.
    void Update(double seconds) {
        now += seconds;
        sdk.Update(now);
    }
    // Declared before sdk, so it is built first and destroyed last.
    engine::Engine engine;  // the SDK logs with the engine's clock
    AdSdk sdk;
    double now = 0;
    const UiScreen screen = UiScreen::ForWindow(640, 360);  // half the layout size
};

TEST_F(AdOverlayTest, BannersSitAtTheirPositionsOnceLoadedAndShown) {
    sdk.CreateBanner(kUnit, AdPosition::TopLeft);
    sdk.CreateBanner(kOther, AdPosition::BottomRight);
    EXPECT_TRUE(LayoutAds(sdk, screen).banners.empty());  // still loading
    Update(2.0);
    auto overlay = LayoutAds(sdk, screen);
    ASSERT_EQ(overlay.banners.size(), 2u);
    // At half scale a 320 by 50 banner covers 160 by 25 pixels; in the bottom right corner it
    // starts at 640 - 160 = 480 and 360 - 25 = 335.
    EXPECT_EQ(overlay.banners[0].rect, (PixelRect{0, 0, 160, 25}));
    EXPECT_EQ(overlay.banners[1].rect, (PixelRect{480, 335, 640, 360}));
    EXPECT_FALSE(overlay.covering);

    const auto hit = AdClickAt(overlay, 630, 350);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->action, AdAction::ClickBanner);
    EXPECT_EQ(hit->adUnitId, kOther);
    EXPECT_FALSE(AdClickAt(overlay, 320, 180));  // the game's

    sdk.ShowBanner(kOther, false);
    EXPECT_EQ(LayoutAds(sdk, screen).banners.size(), 1u);
}

TEST_F(AdOverlayTest, ACoveringAdTakesEveryClickAndItsCloseButtonDismissesIt) {
    sdk.RequestInterstitialAd(kUnit);
    Update(2.0);
    sdk.ShowInterstitialAd(kUnit);
    Update(0.1);
    auto overlay = LayoutAds(sdk, screen);
    ASSERT_TRUE(overlay.covering);
    EXPECT_FALSE(overlay.dialog);
    EXPECT_EQ(overlay.panel, (PixelRect{0, 0, 640, 360}));

    const auto body = AdClickAt(overlay, 320, 180);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->action, AdAction::ClickAd);
    // The panel fills the window, so the button's centre lies on both; getting Dismiss shows that
    // the button wins over the ad body.
    const PixelRect close = overlay.buttons.at(0).rect;
    const auto closeHit = AdClickAt(overlay, (close.x0 + close.x1) / 2, (close.y0 + close.y1) / 2);
    ASSERT_TRUE(closeHit);
    ASSERT_EQ(closeHit->action, AdAction::Dismiss);
    EXPECT_EQ(AdKeyAt(overlay, "Escape")->action, AdAction::Dismiss);
    // Swallow is still a result, which keeps the key from the game; an empty result leaves it to
    // the game.
    EXPECT_EQ(AdKeyAt(overlay, "Y")->action, AdAction::Swallow);
    Press(*closeHit);
    EXPECT_FALSE(sdk.IsCovering());
    EXPECT_FALSE(LayoutAds(sdk, screen).covering);
    EXPECT_FALSE(AdKeyAt(LayoutAds(sdk, screen), "Escape"));  // the game's again
}

TEST_F(AdOverlayTest, TheConsentDialogAnswersWithItsButtons) {
    sdk.ForceGdprApplicable();
    sdk.LoadConsentDialog();
    Update(2.0);
    sdk.ShowConsentDialog();
    Update(0.1);
    const auto overlay = LayoutAds(sdk, screen);
    ASSERT_TRUE(overlay.dialog);
    ASSERT_EQ(overlay.buttons.size(), 3u);
    EXPECT_EQ(AdClickAt(overlay, 5, 350)->action, AdAction::Swallow);  // no advertiser to visit
    // Its buttons have keys; every other key is swallowed, Return too (it would agree to the
    // privacy screen underneath).
    const std::pair<const char*, AdAction> keys[] = {{"Y", AdAction::Grant},
                                                     {"N", AdAction::Deny},
                                                     {"Escape", AdAction::CloseDialog},
                                                     {"Return", AdAction::Swallow},
                                                     {"Alpha1", AdAction::Swallow}};
    for (const auto& [key, action] : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(AdKeyAt(overlay, key));
        EXPECT_EQ(AdKeyAt(overlay, key)->action, action);
    }
    // One pixel in from the corner is enough to hit the third button, the one that denies.
    const PixelRect no = overlay.buttons[2].rect;
    const auto answer = AdClickAt(overlay, no.x0 + 1, no.y0 + 1);
    ASSERT_EQ(answer->action, AdAction::Deny);
    Press(*answer);
    Update(0.1);
    EXPECT_FALSE(sdk.IsCovering());
    EXPECT_EQ(sdk.CurrentConsentStatus(), engine::ads::ConsentStatus::Denied);
}

}  // namespace

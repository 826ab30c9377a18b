/*
 * Drives the simulated ad SDK with a hand-fed clock and compares the events it records with the
 * exact expected texts. A typical test configures the SDK, initialises it, loads plugins for its
 * ad units, makes a request, moves time on with Update and then shows the ad or reads the records.
 * Update takes the absolute time in seconds, so deadlines can be checked just before and exactly
 * when they fall due. Apart from Fills, which builds its own SDK, the tests share the singleton,
 * and the fixture resets it around each of them.
 */
#include "engine/packages/ads_sdk/ad_sdk.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/log.h"

namespace engine::ads {
namespace {

// Both ids have the accepted form of 32 lowercase hex digits. Started loads plugins for kUnit
// alone, which leaves kOther as a valid id without a plugin.
const std::string kUnit = "0123456789abcdef0123456789abcdef";
const std::string kOther = "fedcba9876543210fedcba9876543210";

// Records holds calls as well as events, in the order they happened. Dropping the calls lets a
// test compare the event sequence without listing its own requests.
std::vector<std::string> EventTexts(const AdSdk& sdk) {
    std::vector<std::string> texts;
    for (const auto& record : sdk.Records()) {
        if (record.isEvent) texts.push_back(record.Text());
    }
    return texts;
}

class AdSdkTest : public ::testing::Test {
  protected:
    // The singleton outlives a test, so settings, handlers and consent would leak into the next
    // one. Resetting on both sides also protects tests that run before or after this fixture.
    void SetUp() override { AdSdk::ResetForTests(); }
    void TearDown() override { AdSdk::ResetForTests(); }

    // An initialised SDK with every plugin loaded for kUnit, at time 0, records cleared.
    AdSdk& Started(const AdSettings& settings) {
        AdSdk& sdk = AdSdk::Instance();
        sdk.Configure(settings);
        sdk.InitializeSdk(kUnit);
        sdk.LoadBannerPluginsForAdUnits({kUnit});
        sdk.LoadInterstitialPluginsForAdUnits({kUnit});
        sdk.LoadRewardedVideoPluginsForAdUnits({kUnit});
        // Lets everything due at time 0 happen before the records are cleared, so a test sees just
        // the events it causes itself. This needs an initDelay of 0; a longer one would leave the
        // SDK uninitialised here.
        sdk.Update(0.0);
        sdk.ClearRecords();
        return sdk;
    }

    // With no initialisation delay and a load delay of one second, a request made at time 0 is
    // answered at exactly 1.0.
    static AdSettings Quick() {
        AdSettings settings;
        settings.initDelay = 0.0;
        settings.loadDelay = 1.0;
        return settings;
    }

    ScopedLogCapture log_;
};

// The request is made at time 0, while initialisation is still running until 0.5. Its two seconds
// start there, so the ad is ready at 0.5 + 2.0 = 2.5 and not at 2.0.
TEST_F(AdSdkTest, LoadsAfterTheDelayCountedFromTheEndOfInitialisation) {
    AdSettings settings;
    settings.initDelay = 0.5;
    settings.loadDelay = 2.0;
    AdSdk& sdk = AdSdk::Instance();
    sdk.Configure(settings);
    sdk.InitializeSdk(kUnit);
    sdk.LoadInterstitialPluginsForAdUnits({kUnit});
    sdk.RequestInterstitialAd(kUnit);

    // Times are absolute: 0.49 followed by 0.5 advances the clock by 0.01 and does not add up to
    // 0.99.
    sdk.Update(0.49);
    EXPECT_FALSE(sdk.IsSdkInitialized());
    sdk.Update(0.5);
    EXPECT_TRUE(sdk.IsSdkInitialized());
    sdk.Update(2.49);
    EXPECT_FALSE(sdk.IsInterstitialReady(kUnit));
    EXPECT_EQ(sdk.CountRecords("InterstitialLoaded"), 0);
    sdk.Update(2.5);
    EXPECT_TRUE(sdk.IsInterstitialReady(kUnit));
    EXPECT_EQ(EventTexts(sdk), (std::vector<std::string>{"SdkInitialized(" + kUnit + ")",
                                                         "InterstitialLoaded(" + kUnit + ")"}));
}

TEST_F(AdSdkTest, FillRateZeroFailsWithAConfiguredReason) {
    AdSettings settings = Quick();
    settings.fillRate = 0.0;
    // A single configured reason makes the text of the failure predictable whatever is drawn. Both
    // requests fall due at 1.0, and their events keep the order in which they were made.
    settings.failureReasons = {"NETWORK_TIMEOUT"};
    AdSdk& sdk = Started(settings);
    sdk.RequestRewardedVideo(kUnit);
    sdk.CreateBanner(kUnit, AdPosition::BottomCenter);
    sdk.Update(1.0);
    EXPECT_FALSE(sdk.HasRewardedVideo(kUnit));
    EXPECT_EQ(EventTexts(sdk),
              (std::vector<std::string>{"RewardedVideoFailed(" + kUnit + ", \"NETWORK_TIMEOUT\")",
                                        "BannerFailed(" + kUnit + ", \"NETWORK_TIMEOUT\")"}));
}

// Outcomes of 32 interstitial requests, one per ad unit, as 'L' (loaded) and 'F' (failed).
std::string Fills(std::uint64_t seed, double fillRate) {
    AdSettings settings;
    settings.initDelay = 0.0;
    settings.seed = seed;
    settings.fillRate = fillRate;
    // A separate instance starts its random draws from the given seed, untouched by earlier calls.
    // With the singleton, a second call could not be expected to repeat the first.
    AdSdk sdk(settings);
    std::vector<std::string> units;
    for (int i = 0; i < 32; ++i) {
        // Room for 32 digits and the terminating NUL. The index is padded with zeros, so 10
        // becomes 31 zeros followed by an a, which is a valid and unique ad unit id.
        char unit[33];
        std::snprintf(unit, sizeof unit, "%032x", i);
        units.push_back(unit);
    }
    sdk.InitializeSdk(kUnit);
    sdk.LoadInterstitialPluginsForAdUnits(units);
    for (const auto& unit : units) sdk.RequestInterstitialAd(unit);
    // Ten seconds is well past the default load delay of one second, so all 32 requests have been
    // decided.
    sdk.Update(10.0);
    std::string fills;
    for (const auto& unit : units) fills += sdk.IsInterstitialReady(unit) ? 'L' : 'F';
    return fills;
}

// Rates of 1 and 0 leave nothing to chance. At 0.5 the same seed must repeat its pattern, another
// seed must change it, and both outcomes must occur. The seeds are fixed, so the result does not
// vary between runs.
TEST_F(AdSdkTest, FillsAreDrawnFromTheSeed) {
    EXPECT_EQ(Fills(7, 1.0), std::string(32, 'L'));
    EXPECT_EQ(Fills(7, 0.0), std::string(32, 'F'));
    const std::string half = Fills(7, 0.5);
    EXPECT_EQ(half, Fills(7, 0.5));
    EXPECT_NE(half, Fills(8, 0.5));
    EXPECT_NE(half.find('L'), std::string::npos);
    EXPECT_NE(half.find('F'), std::string::npos);
}

// The ad loads and is shown at 1.0, so its three seconds end at 4.0. The second request, also made
// at 1.0, is due at 2.0 and is delivered by the update to 3.99, which is why its loaded event
// comes before the dismissal.
TEST_F(AdSdkTest, AnInterstitialCoversTheGameUntilItsTimeIsUp) {
    AdSettings settings = Quick();
    settings.interstitialSeconds = 3.0;
    AdSdk& sdk = Started(settings);
    sdk.RequestInterstitialAd(kUnit);
    sdk.Update(1.0);
    sdk.ShowInterstitialAd(kUnit);
    EXPECT_TRUE(sdk.IsCovering());
    // The next one is prepared while this one covers the game.
    sdk.RequestInterstitialAd(kUnit);
    sdk.Update(3.99);
    EXPECT_TRUE(sdk.IsCovering());
    sdk.Update(4.0);
    EXPECT_FALSE(sdk.IsCovering());
    EXPECT_TRUE(sdk.IsInterstitialReady(kUnit));
    EXPECT_EQ(EventTexts(sdk),
              (std::vector<std::string>{
                  "InterstitialLoaded(" + kUnit + ")", "InterstitialShown(" + kUnit + ")",
                  "InterstitialLoaded(" + kUnit + ")", "InterstitialDismissed(" + kUnit + ")"}));
}

// The first video is shown at 1.0 and runs its ten seconds to 11.0, paying the reward just before
// it closes. The second is dismissed early and must close without paying.
TEST_F(AdSdkTest, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    AdSettings settings = Quick();
    settings.rewardedSeconds = 10.0;
    settings.rewardLabel = "gems";
    settings.rewardAmount = 5;
    AdSdk& sdk = Started(settings);
    sdk.RequestRewardedVideo(kUnit);
    sdk.Update(1.0);
    sdk.ShowRewardedVideo(kUnit);
    sdk.Update(11.0);
    EXPECT_EQ(sdk.CountRecords("RewardedVideoReceivedReward"), 1);
    EXPECT_EQ(EventTexts(sdk).back(), "RewardedVideoClosed(" + kUnit + ")");
    // Index -2 from the end is the event before the last one, which pins the reward ahead of the
    // close.
    EXPECT_EQ(EventTexts(sdk).end()[-2], "RewardedVideoReceivedReward(" + kUnit + ", \"gems\", 5)");

    sdk.RequestRewardedVideo(kUnit);
    sdk.Update(12.0);
    sdk.ShowRewardedVideo(kUnit);
    // One click produces two events, the click itself and leaving the application, without ending
    // the video.
    sdk.Click();
    sdk.Dismiss();
    EXPECT_FALSE(sdk.IsCovering());
    // The second video was shown at 12.0 and would have ended at 22.0. Going on to 30.0 proves
    // that no reward arrives late.
    sdk.Update(30.0);
    EXPECT_EQ(sdk.CountRecords("RewardedVideoReceivedReward"), 1);
    EXPECT_EQ(sdk.CountRecords("RewardedVideoClicked"), 1);
    EXPECT_EQ(sdk.CountRecords("RewardedVideoLeavingApplication"), 1);
    EXPECT_EQ(sdk.CountRecords("RewardedVideoClosed"), 2);
}

// The lifetime counts from when the load was due, not from the update that delivered it. The ad is
// due at 1.0 and expires at 61.0; counted from the update to 60.9 it would last until 120.9.
TEST_F(AdSdkTest, ALoadedAdExpiresWhenNotShown) {
    AdSettings settings = Quick();
    settings.expireSeconds = 60.0;
    AdSdk& sdk = Started(settings);
    sdk.RequestInterstitialAd(kUnit);
    sdk.Update(60.9);
    EXPECT_TRUE(sdk.IsInterstitialReady(kUnit));
    sdk.Update(61.0);
    EXPECT_FALSE(sdk.IsInterstitialReady(kUnit));
    EXPECT_EQ(EventTexts(sdk).back(), "InterstitialExpired(" + kUnit + ")");
}

// A show call without a loaded ad or dialog must not cover the game, and it reports a failure
// event. The rewarded video uses its failed-to-play event here, not the one for a failed load.
TEST_F(AdSdkTest, ShowingWhatHasNotLoadedFailsWithAnEvent) {
    AdSdk& sdk = Started(Quick());
    sdk.ShowInterstitialAd(kUnit);
    sdk.ShowRewardedVideo(kUnit);
    sdk.ShowConsentDialog();
    EXPECT_FALSE(sdk.IsCovering());
    sdk.Update(0.0);
    EXPECT_EQ(EventTexts(sdk), (std::vector<std::string>{
                                   "InterstitialFailed(" + kUnit + ", \"AD_NOT_READY\")",
                                   "RewardedVideoFailedToPlay(" + kUnit + ", \"AD_NOT_READY\")",
                                   "ConsentDialogFailed(\"CONSENT_DIALOG_NOT_READY\")"}));
    // Three calls fail, but two of the warnings carry this wording.
    EXPECT_EQ(log_->CountContaining(LogLevel::Warning, "has loaded"), 2);
}

TEST_F(AdSdkTest, AnAdUnitIdThatIsNotThirtyTwoLowercaseHexDigitsFailsToLoad) {
    const std::string upper = "0123456789ABCDEF0123456789ABCDEF";
    AdSdk& sdk = Started(Quick());
    // Plugins are requested for the malformed ids too. The first has the right length but capital
    // letters, the second is too short, and both must be refused for their form and not for a
    // missing plugin.
    sdk.LoadInterstitialPluginsForAdUnits({upper, "short"});
    sdk.RequestInterstitialAd(upper);
    sdk.RequestInterstitialAd("short");
    sdk.Update(1.0);
    EXPECT_EQ(EventTexts(sdk),
              (std::vector<std::string>{"InterstitialFailed(" + upper + ", \"INVALID_AD_UNIT\")",
                                        "InterstitialFailed(short, \"INVALID_AD_UNIT\")"}));
}

TEST_F(AdSdkTest, RequestsBeforeInitialisationFail) {
    AdSdk& sdk = AdSdk::Instance();
    sdk.Configure(Quick());
    // A malformed id keeps initialisation from ever completing, so the SDK is still uninitialised
    // at 5.0. The banner and dialog requests then fail with that reason, and the failed banner is
    // not kept in the list.
    sdk.InitializeSdk("not-an-ad-unit");
    sdk.LoadBannerPluginsForAdUnits({kUnit});
    sdk.CreateBanner(kUnit, AdPosition::TopCenter);
    sdk.LoadConsentDialog();
    sdk.Update(5.0);
    EXPECT_FALSE(sdk.IsSdkInitialized());
    EXPECT_TRUE(sdk.Banners().empty());
    EXPECT_EQ(EventTexts(sdk),
              (std::vector<std::string>{"BannerFailed(" + kUnit + ", \"SDK_NOT_INITIALIZED\")",
                                        "ConsentDialogFailed(\"SDK_NOT_INITIALIZED\")"}));
    EXPECT_EQ(log_->CountContaining(LogLevel::Warning, "AdSDK: "), 3);
}

TEST_F(AdSdkTest, ARequestForAUnitWithoutItsPluginFails) {
    AdSdk& sdk = Started(Quick());
    // The id is well formed, so the missing plugin is the reason for the failure. It is reported
    // at time 0, without waiting for the load delay.
    sdk.RequestInterstitialAd(kOther);
    sdk.Update(0.0);
    EXPECT_EQ(EventTexts(sdk), (std::vector<std::string>{"InterstitialFailed(" + kOther +
                                                         ", \"PLUGIN_NOT_LOADED\")"}));
}

// A created banner is shown as soon as it has loaded, without a call to ShowBanner. Hiding and
// destroying it add no events, nor does the click while it is hidden, so the list ends with the
// collapse.
TEST_F(AdSdkTest, BannersLoadShowHideAndReportTheirEvents) {
    AdSdk& sdk = Started(Quick());
    sdk.CreateBanner(kUnit, AdPosition::TopCenter);
    EXPECT_TRUE(log_->Has(LogLevel::Info, "AdSDK: CreateBanner(" + kUnit + ", TopCenter)"));
    sdk.Update(1.0);
    EXPECT_TRUE(log_->Has(LogLevel::Info, "AdSDK event: BannerLoaded(" + kUnit + ")"));
    ASSERT_EQ(sdk.Banners().size(), 1u);
    EXPECT_TRUE(sdk.Banners()[0].shown && sdk.Banners()[0].loaded);
    EXPECT_EQ(sdk.Banners()[0].position, AdPosition::TopCenter);

    sdk.ClickBanner(kUnit);
    sdk.ExpandBanner(kUnit);
    sdk.CollapseBanner(kUnit);
    sdk.ShowBanner(kUnit, false);
    EXPECT_FALSE(sdk.Banners()[0].shown);
    sdk.ClickBanner(kUnit);  // hidden: nothing to click
    sdk.DestroyBanner(kUnit);
    EXPECT_TRUE(sdk.Banners().empty());
    sdk.Update(2.0);
    EXPECT_EQ(EventTexts(sdk),
              (std::vector<std::string>{
                  "BannerLoaded(" + kUnit + ")", "BannerClicked(" + kUnit + ")",
                  "BannerExpanded(" + kUnit + ")", "BannerCollapsed(" + kUnit + ")"}));
}

// One handler hears all kinds of event and the other just loaded interstitials. After the second
// is removed, the load at 2.0 reaches the first alone: `loaded` stays 1 while `all` grows to
// three.
TEST_F(AdSdkTest, HandlersAreAddedAndRemoved) {
    AdSdk& sdk = Started(Quick());
    std::vector<AdEventKind> all;
    int loaded = 0;
    const auto allId = sdk.AddHandler([&](const AdEventArgs& e) { all.push_back(e.kind); });
    const auto loadedId =
        sdk.AddHandler(AdEventKind::InterstitialLoaded, [&](const AdEventArgs& e) {
            EXPECT_EQ(e.adUnitId, kUnit);
            ++loaded;
        });
    sdk.RequestInterstitialAd(kUnit);
    sdk.Update(1.0);
    EXPECT_EQ(loaded, 1);
    sdk.RemoveHandler(loadedId);
    sdk.ShowInterstitialAd(kUnit);
    sdk.RequestInterstitialAd(kUnit);
    sdk.Update(2.0);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(all, (std::vector<AdEventKind>{AdEventKind::InterstitialLoaded,
                                             AdEventKind::InterstitialShown,
                                             AdEventKind::InterstitialLoaded}));
    sdk.RemoveHandler(allId);
    // Ends the interstitial after the last handler has gone, so `all` must stay at three entries.
    sdk.Dismiss();
    sdk.Update(3.0);
    EXPECT_EQ(all.size(), 3u);
}

// The dialog loads at 1.0, is shown by the handler within that same update and answers itself two
// seconds later, at 3.0. The configured answer is a refusal, so consent goes from Unknown to
// Denied before the dialog is dismissed.
TEST_F(AdSdkTest, TheConsentFlowFollowsTheConfiguredAnswers) {
    AdSettings settings = Quick();
    settings.gdprApplies = GdprApplies::Yes;
    settings.consentAnswerGrants = false;
    settings.consentSeconds = 2.0;
    AdSdk& sdk = AdSdk::Instance();
    sdk.Configure(settings);
    // The regulation is undetermined until initialisation, even though the settings already say
    // Yes. This query is also the first entry in the records, which the last check of the test
    // reads back.
    EXPECT_EQ(sdk.IsGdprApplicable(), GdprApplies::NotYetDetermined);
    sdk.InitializeSdk(kUnit);
    EXPECT_EQ(sdk.IsGdprApplicable(), GdprApplies::Yes);
    EXPECT_EQ(sdk.CurrentConsentStatus(), ConsentStatus::Unknown);

    // The wrapper's listener shows the dialog once it has loaded.
    sdk.AddHandler(AdEventKind::ConsentDialogLoaded,
                   [&](const AdEventArgs&) { sdk.ShowConsentDialog(); });
    sdk.LoadConsentDialog();
    sdk.Update(1.0);
    EXPECT_TRUE(sdk.IsCovering());
    sdk.Update(3.0);
    EXPECT_FALSE(sdk.IsCovering());
    EXPECT_EQ(sdk.CurrentConsentStatus(), ConsentStatus::Denied);
    sdk.GrantConsent();
    sdk.GrantConsent();  // no change, no event
    // Pins the number behind Granted, since the settings file can give a consent status as a
    // number.
    EXPECT_EQ(static_cast<int>(sdk.CurrentConsentStatus()), 2);
    sdk.Update(3.0);
    EXPECT_EQ(EventTexts(sdk),
              (std::vector<std::string>{
                  "SdkInitialized(" + kUnit + ")", "ConsentDialogLoaded()", "ConsentDialogShown()",
                  "ConsentStatusChanged(Unknown, Denied, false)", "ConsentDialogDismissed()",
                  "ConsentStatusChanged(Denied, Granted, true)"}));
    EXPECT_EQ(sdk.Records()[0].Text(), "IsGdprApplicable() -> NotYetDetermined");
}

// A configured status of Denied is in force from the start. Where the regulation does not apply,
// loading the dialog fails, and forcing it to apply makes the same call succeed a second later.
TEST_F(AdSdkTest, TheDialogIsNotLoadedWhereTheRegulationDoesNotApplyUnlessForced) {
    AdSettings settings = Quick();
    settings.gdprApplies = GdprApplies::No;
    settings.consentStatus = ConsentStatus::Denied;
    AdSdk& sdk = Started(settings);
    EXPECT_EQ(sdk.CurrentConsentStatus(), ConsentStatus::Denied);
    sdk.LoadConsentDialog();
    sdk.Update(1.0);
    EXPECT_FALSE(sdk.IsConsentDialogReady());
    EXPECT_EQ(EventTexts(sdk).back(), "ConsentDialogFailed(\"CONSENT_NOT_REQUIRED\")");

    sdk.ForceGdprApplicable();
    EXPECT_EQ(sdk.IsGdprApplicable(), GdprApplies::Yes);
    sdk.LoadConsentDialog();
    sdk.Update(2.0);
    sdk.ShowConsentDialog();
    // Answers by hand: the dialog closes and consent is granted at once, with no update needed to
    // run out its time.
    sdk.AnswerConsentDialog(true);
    EXPECT_FALSE(sdk.IsCovering());
    EXPECT_EQ(sdk.CurrentConsentStatus(), ConsentStatus::Granted);
    sdk.RevokeConsent();
    EXPECT_EQ(sdk.CurrentConsentStatus(), ConsentStatus::Denied);
}

TEST_F(AdSdkTest, ResetForTestsStartsAFreshInstance) {
    AdSdk& sdk = Started(Quick());
    // Moves consent away from its default first, so that finding Unknown after the reset proves
    // something.
    sdk.GrantConsent();
    AdSdk::ResetForTests();
    // Instance is asked again after the reset, and the earlier reference is not used any more.
    AdSdk& fresh = AdSdk::Instance();
    EXPECT_FALSE(fresh.IsSdkInitialized());
    EXPECT_TRUE(fresh.Records().empty());
    EXPECT_EQ(fresh.CurrentConsentStatus(), ConsentStatus::Unknown);
}

}  // namespace
}  // namespace engine::ads

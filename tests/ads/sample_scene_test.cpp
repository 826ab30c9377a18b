/*
 * Runs the ads wrapper and its sample scenes headlessly, from scene file to SDK. A test loads a
 * scene by name, steps the engine until the components have started, then reads three things: the
 * state of Mediation::Instance, the lines the game logged and the calls the AdSdk singleton
 * recorded. The SDK, the content paths and the wrapper instance are reached through statics, so
 * the fixture sets them up before a test loads its scene. Loading takes effect at the end of a
 * frame and starting happens in the next, so two steps are needed before the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_build_settings.h"
#include "ads/ads_types.h"
#include "ads/goto_sample_scene.h"
#include "ads/mediation.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "tests/ads/ads_test_support.h"

using namespace ads;

namespace ads::test {
namespace {

using engine::LogLevel;
using engine::SceneManager;
using engine::ads::AdSdk;
using Lines = std::vector<std::string>;

class SampleSceneTest : public AdsTest {
  protected:
    // The component types are registered and the scenes directory is set before a test body can
    // call LoadScene, which builds objects from type names found in the scene files.
    SampleSceneTest() {
        RegisterAdsTypes();
        engine::RegisterUiTypes();
        engine::ContentPaths::SetScenesDirectory(TRIFORM_CONTENT_DIR "/scenes");
        AdSdk::Instance().Configure(Quick());
    }
    // The scenes directory is static state and some tests point it at their own scene files;
    // resetting it keeps that choice from reaching the next test.
    ~SampleSceneTest() override { engine::ContentPaths::Reset(); }

    // Keeps the order of the calls and leaves out the events the SDK sends back, so an expected
    // list holds just what the game asked for.
    static std::vector<std::string> SdkCallNames() {
        std::vector<std::string> names;
        for (const auto& record : AdSdk::Instance().Records())
            if (!record.isEvent) names.push_back(record.name);
        return names;
    }
    // Errors other than the missing scene index, which only matters to loads by build index.
    Lines SceneErrors() {
        Lines errors;
        // rfind with position 0 can match only at the start of the line, which makes this a prefix
        // test.
        for (const auto& line : logs_->Messages(LogLevel::Error))
            if (line.rfind("No scene index", 0) != 0) errors.push_back(line);
        return errors;
    }
    static std::string ActiveScene() { return SceneManager::GetActiveScene().name; }
};

TEST_F(SampleSceneTest, AWrapperTakesItsSettingsFromTheScene) {
    // Replaces the directory set by the fixture, so it has to come before LoadScene.
    engine::ContentPaths::SetScenesDirectory(TRIFORM_SOURCE_DIR "/tests/ads/scenes");
    ASSERT_TRUE(SceneManager::LoadScene("WrapperFromScene"));
    engine_.Step();
    engine_.Step();
    EXPECT_EQ(SceneErrors(), Lines{});
    Mediation* m = Mediation::Instance;
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->hideAds);
    EXPECT_EQ(m->bannerPosition, BannerPosition::BottomCenter);
    // The order of the ad units matters: kBanner2 is listed first, and it is also the unit that
    // the InitializeSdk check below expects as the only argument.
    EXPECT_EQ(m->_bannerAdUnits, (Lines{kBanner2, kBanner}));
    EXPECT_TRUE(m->_interstitialAdUnits.empty());
    EXPECT_EQ(m->_rewardedVideoAdUnits, (Lines{kRewarded}));
    EXPECT_EQ(SdkCallNames().front(), "InitializeSdk");
    EXPECT_EQ(AdSdk::Instance().Records().front().args, (Lines{kBanner2}));
    auto* listener = engine::GameObject::Find("Listener")->GetComponent<AdEventListener>();
    ASSERT_NE(listener, nullptr);
    // The reference held by the listener must resolve to the very wrapper that became the
    // instance, not merely to some Mediation.
    EXPECT_EQ(listener->_demoGUI.Get(), m);
}

TEST_F(SampleSceneTest, GotoSampleSceneLoadsTheAdsSampleAfterThreeSeconds) {
    engine::GameObject::Create("Goto")->AddComponent<GotoSampleScene>();
    engine_.Step();  // starts here
    // The wait is bracketed from both sides: after 2.9 s the scene must not have changed yet, and
    // the further 0.2 s brings the total to 3.1 s, past the three seconds.
    engine_.StepSeconds(2.9);
    EXPECT_NE(ActiveScene(), "Vorn_AdsSampleScene");
    engine_.StepSeconds(0.2);
    EXPECT_EQ(ActiveScene(), "Vorn_AdsSampleScene");
    EXPECT_NE(Mediation::Instance, nullptr);
}

TEST_F(SampleSceneTest, EveryButtonOfTheAdsSampleReachesTheSdk) {
    ASSERT_TRUE(SceneManager::LoadScene("Vorn_AdsSampleScene"));
    engine_.Step();  // loads at the end of this frame
    engine_.Step();  // starts
    EXPECT_EQ(SceneErrors(), Lines{});
    ASSERT_NE(Mediation::Instance, nullptr);

    // The wrapper started first, so the sample's own start calls found the SDK started.
    EXPECT_EQ(SdkCallNames(),
              (Lines{"InitializeSdk", "LoadBannerPluginsForAdUnits",
                     "LoadInterstitialPluginsForAdUnits", "LoadRewardedVideoPluginsForAdUnits",
                     "ForceGdprApplicable", "IsGdprApplicable", "LoadConsentDialog", "CreateBanner",
                     "RequestInterstitialAd", "RequestRewardedVideo"}));
    // The consent dialog loads, the listener shows it and it closes with the player's answer.
    engine_.StepSeconds(6.0);
    EXPECT_EQ(AdSdk::Instance().CountRecords("ShowConsentDialog"), 1);
    EXPECT_EQ(AdSdk::Instance().CurrentConsentStatus(), engine::ads::ConsentStatus::Granted);

    // The expected log lines are built from the first unit of each configured list, so a change of
    // the ad unit ids needs no change here.
    const std::string banner = ads_build_settings::BannerAdUnits().front();
    const std::string interstitial = ads_build_settings::InterstitialAdUnits().front();
    struct Press {
        const char* button;
        Lines lines;
        Lines calls;
    };
    // The order of the rows is part of the test, since all presses act on one running scene and
    // each starts from what the earlier ones left. Calls are compared by name alone: HideBanner
    // expects ShowBanner because hiding goes through the same SDK call as showing. An empty list
    // of lines means that the button must log nothing.
    const std::vector<Press> presses = {
        {"Interstitial",
         {"Show Ad Called ---------->", "showing interstitial with AdUnit: " + interstitial,
          "requesting interstitial with AdUnit: " + interstitial},
         {"ShowInterstitialAd", "RequestInterstitialAd"}},
        {"ShowBanner",
         {"Show Banner Called ---------->", "showing banner with AdUnit: " + banner,
          "requesting banner with AdUnit: " + banner},
         {"ShowBanner", "CreateBanner"}},
        {"HideBanner",
         {"Hide Banner Called ---------->", "hiding banner with AdUnit: " + banner},
         {"ShowBanner"}},
        {"DestroyBanner",
         {"Destroy Banner Called ---------->", "destroying banner with AdUnit: " + banner},
         {"DestroyBanner"}},
        {"ForceGDPR", {}, {"ForceGdprApplicable"}},
        {"GrantConsent", {}, {"GrantConsent"}},
        {"RevokeConsent", {}, {"RevokeConsent"}},
        // Consent was just revoked, so the dialog is asked for again.
        {"ShowConsent", {}, {"IsGdprApplicable", "CurrentConsentStatus", "ShowConsentDialog"}},
    };
    auto& ui = engine_.System<engine::UiSystem>();
    for (const Press& press : presses) {
        SCOPED_TRACE(press.button);
        // Drops the lines and SDK records gathered so far; without it each comparison would also
        // see the start-up calls and the earlier presses.
        Clear();
        EXPECT_EQ(ui.Click(std::string("Canvas/Buttons/") + press.button),
                  engine::ClickResult::Pressed);
        EXPECT_EQ(GameLines(), press.lines);
        EXPECT_EQ(SdkCallNames(), press.calls);
    }
}

TEST_F(SampleSceneTest, LeaderBoardOpensItsPageWhichReturnsToTheAdsSampleWithTheSameWrapper) {
    ASSERT_TRUE(SceneManager::LoadScene("Vorn_AdsSampleScene"));
    engine_.StepSeconds(1.0);
    // Kept to compare addresses after each scene change: an equal pointer shows that the wrapper
    // outlived the scene it was loaded with.
    Mediation* wrapper = Mediation::Instance;
    ASSERT_NE(wrapper, nullptr);

    engine_.System<engine::UiSystem>().Click("Canvas/Buttons/LeaderBoard");
    engine_.Step();
    EXPECT_EQ(ActiveScene(), "Vorn_LeaderboardSampleScene");
    EXPECT_EQ(Mediation::Instance, wrapper);

    // Empties the SDK records as well, so the counts at the end cover only the return to the ads
    // sample. The first load's InitializeSdk would otherwise be counted.
    Clear();
    engine_.StepSeconds(3.5);
    EXPECT_EQ(ActiveScene(), "Vorn_AdsSampleScene");
    EXPECT_EQ(SceneErrors(), Lines{});
    // The scene's own wrapper gave way to the kept one, which did not start the SDK again.
    EXPECT_EQ(Mediation::Instance, wrapper);
    EXPECT_EQ(engine_.FindObjectsOfType<Mediation>().size(), 1u);
    EXPECT_EQ(AdSdk::Instance().CountRecords("InitializeSdk"), 0);
    // The sample's own start code does run again with the reloaded scene, so one new consent
    // request is expected although the SDK is not started again.
    EXPECT_EQ(AdSdk::Instance().CountRecords("LoadConsentDialog"), 1);
}

TEST_F(SampleSceneTest, ABannerPositionBeyondTheEnumeratorsLoadsAndRequestsWithoutABanner) {
    engine::ContentPaths::SetScenesDirectory(TRIFORM_SOURCE_DIR "/tests/ads/scenes");
    ASSERT_TRUE(SceneManager::LoadScene("WrapperOffScreenBanner"));
    engine_.Step();
    engine_.Step();
    EXPECT_EQ(SceneErrors(), Lines{});
    Mediation* m = Mediation::Instance;
    ASSERT_NE(m, nullptr);
    // Compared as a number because no enumerator has this value; the scene loader must hand it on
    // unchanged instead of clamping it or reporting an error.
    EXPECT_EQ(static_cast<int>(m->bannerPosition), 9);

    Clear();
    m->RequestBanner();
    EXPECT_EQ(GameLines(), (Lines{"requesting banner with AdUnit: " + kBanner}));
    // The request is logged before the position matters, so the line above appears while nothing
    // reaches the SDK.
    EXPECT_TRUE(SdkCalls().empty());
}

}  // namespace
}  // namespace ads::test

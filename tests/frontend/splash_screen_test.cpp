// The splash scene of the game: the privacy agreement, the ad calls at its start and the wait
// before the main menu.

#include <string>
#include <vector>

#include "ads/ad_build_settings.h"
#include "ads/mediation.h"
#include "frontend/splash_screen.h"
#include "tests/frontend/frontend_fixture.h"

namespace game::test {
namespace {

// The two button paths lie under kPrivacy, so hiding the privacy screen takes both buttons with
// it. The second press in the agreement test relies on this.
const std::string kPrivacy = "Canvas/PrivacyScreen";
const std::string kAgree = "Canvas/PrivacyScreen/Card/Agree And Continue";
const std::string kPolicy = "Canvas/PrivacyScreen/Card/Privacy Policy";
const std::string kLoading = "Canvas/Loading";

class SplashScreenTest : public FrontendTest {
  protected:
    // Gives -1 when the scene has no "SplashScreen" object, so the ASSERT_GT against zero in the
    // tests fails for a missing object as well as for a wait of zero.
    float WaitTime() {
        GameObject* holder = GameObject::Find("SplashScreen");
        return holder ? holder->GetComponent<game::SplashScreen>()->WaitTime : -1.0f;
    }
};

TEST_F(SplashScreenTest, WithoutAStoredAgreementThePrivacyScreenWaitsForEver) {
    // A missing key, and every stored value but 1, counts as not agreed.
    struct Case {
        const char* name;
        bool store;
        int value;
    };
    // "missing" has to come first. A relaunch keeps the stored preferences, as the next test
    // shows, so after the first SetInt the key would no longer be absent.
    for (const Case c : {Case{"missing", false, 0}, Case{"0", true, 0}, Case{"2", true, 2},
                         Case{"-1", true, -1}}) {
        SCOPED_TRACE(c.name);
        Relaunch();
        if (c.store) engine::PlayerPrefs::SetInt("Agree", c.value);
        Open("SplashScreen");
        ASSERT_GT(WaitTime(), 0.0f);
        // The consent check and the first banner are asked for at once.
        const auto calls = SdkCallNames();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "IsGdprApplicable"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateBanner"), calls.end());
        EXPECT_NE(ads::Mediation::Instance, nullptr);

        engine_->StepSeconds(60.0);
        EXPECT_EQ(ActiveScene(), "SplashScreen");
        EXPECT_TRUE(Shown(kPrivacy));
        EXPECT_FALSE(Shown(kLoading));
        EXPECT_FALSE(manager().Initialized);
        // The fallback of 99 is none of the stored values, so it tells an absent key from a stored
        // 0. The missing case must still read 99 after the minute, and the others must read back
        // what was stored, for instance -1.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Agree", 99), c.store ? c.value : 99);
    }
}

TEST_F(SplashScreenTest, AgreeingLeavesAfterTheWaitAndARelaunchGoesStraightToTheWait) {
    Open("SplashScreen");
    // The wait is read from the component, so the steps below follow whatever length the scene
    // gives it.
    const float wait = WaitTime();
    ASSERT_GT(wait, 0.0f);

    Click(kAgree);
    EXPECT_FALSE(Shown(kPrivacy));
    EXPECT_TRUE(Shown(kLoading));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Agree"), 1);
    EXPECT_TRUE(manager().Initialized);
    EXPECT_TRUE(std::filesystem::exists(data_.path() / "SavedGame.json"));
    // The agree button went with its screen: a second press starts no second wait.
    Click(kAgree);
    // The count of exactly 1 also shows that the first press went through, since an ignored first
    // press would have logged the same line.
    EXPECT_EQ(logs_->Count(engine::LogLevel::Warning, "click ignored: " + kAgree + " is hidden"),
              1);

    // Stops 0.2 seconds short of the wait to show that the scene has not left early, then passes
    // the rest. The extra frame leaves room for the scene switch to take effect.
    engine_->StepSeconds(wait - 0.2);
    EXPECT_EQ(ActiveScene(), "SplashScreen");
    engine_->StepSeconds(0.2);
    engine_->Step();
    EXPECT_EQ(ActiveScene(), "MainMenu");

    // Nothing is clicked after this relaunch, so the stored 1 alone must hide the privacy screen
    // and start the wait.
    Relaunch();
    Open("SplashScreen");
    EXPECT_FALSE(Shown(kPrivacy));
    EXPECT_TRUE(Shown(kLoading));
    engine_->StepSeconds(wait - 0.2);
    EXPECT_EQ(ActiveScene(), "SplashScreen");
    engine_->StepSeconds(0.2);
    engine_->Step();
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

TEST_F(SplashScreenTest, ThePrivacyPolicyButtonOnlyOpensThePolicy) {
    Open("SplashScreen");
    Click(kPolicy);
    EXPECT_EQ(urls_, std::vector<std::string>{std::string(ads_build_settings::kPrivacyPolicyUrl)});
    engine_->StepSeconds(5.0);
    EXPECT_TRUE(Shown(kPrivacy));
    EXPECT_FALSE(Shown(kLoading));
    // HasKey is stricter than reading the value: a stored 0 would also mean "not agreed" but would
    // fail here.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Agree"));
    EXPECT_EQ(ActiveScene(), "SplashScreen");
}

}  // namespace
}  // namespace game::test

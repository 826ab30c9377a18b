/*
 * Runs a started wrapper against the simulated SDK and checks how the event listener reacts to
 * what the SDK reports back. The tests ask the wrapper for something, step the engine until the
 * SDK has answered, then read the log for the listener's lines and the SDK's record for the calls
 * that followed. Load results need stepped time, since the fixture's settings delay them by one
 * second.
 */
#include "ads/ad_event_listener.h"

#include <gtest/gtest.h>

#include "ads/mediation.h"
#include "tests/ads/ads_test_support.h"

using namespace ads;

namespace ads::test {
namespace {

using engine::LogLevel;
using engine::ads::AdSdk;
using engine::ads::AdSettings;
using engine::ads::ConsentStatus;
using engine::ads::GdprApplies;

const char* const kLoadedLine = "Consent dialog loaded, showing it";

// The wrapper loads a dialog only where the regulation applies, so the tests here start from these
// settings.
AdSettings ConsentApplies(ConsentStatus status = ConsentStatus::Unknown) {
    AdSettings settings = AdsTest::Quick();
    settings.gdprApplies = GdprApplies::Yes;
    settings.consentStatus = status;
    return settings;
}

class ConsentDialogPath : public AdsTest, public ::testing::WithParamInterface<ConsentStatus> {};

// LoadConsent → the dialog loads → the listener asks the wrapper → shown unless consent is held.
TEST_P(ConsentDialogPath, LoadedDialogIsShownUnlessConsentWasGiven) {
    Mediation* mediation = StartedWrapper(ConsentApplies(GetParam()), /*withListener=*/true);
    mediation->LoadConsent();
    engine_.StepSeconds(1.5);

    // Expected for all three statuses, Granted included: the listener logs the load whether or not
    // the dialog is then shown.
    EXPECT_EQ(logs_->Count(LogLevel::Info, kLoadedLine), 1);
    const bool expectShown = GetParam() != ConsentStatus::Granted;
    EXPECT_EQ(AdSdk::Instance().CountRecords("ShowConsentDialog"), expectShown ? 1 : 0);
    EXPECT_EQ(SdkEvents("ConsentDialogShown"), expectShown ? 1 : 0);
    // Nothing closes the dialog, so a shown one still covers the game here. EXPECT does not stop
    // the test, hence the check of the optional before its kind is read.
    const auto covering = AdSdk::Instance().Covering();
    EXPECT_EQ(covering.has_value(), expectShown);
    if (covering) {
        EXPECT_EQ(covering->kind, engine::ads::AdKind::ConsentDialog);
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, ConsentDialogPath,
                         ::testing::Values(ConsentStatus::Unknown, ConsentStatus::Denied,
                                           ConsentStatus::Granted));

using AdEventListenerTest = AdsTest;

TEST_F(AdEventListenerTest, HearsEventsOnlyWhileEnabled) {
    Mediation* mediation = StartedWrapper(ConsentApplies(), /*withListener=*/true);
    auto* listener = mediation->GetComponent<AdEventListener>();
    listener->SetEnabled(false);
    // The SDK still loads the dialog while the listener is off; the second half of the test relies
    // on it being ready.
    mediation->LoadConsent();
    engine_.StepSeconds(1.5);
    EXPECT_FALSE(logs_->Has(LogLevel::Info, kLoadedLine));
    EXPECT_EQ(AdSdk::Instance().CountRecords("ShowConsentDialog"), 0);

    listener->SetEnabled(true);
    mediation->LoadConsent();  // already loaded: reported again on the next frame
    engine_.Step();
    EXPECT_TRUE(logs_->Has(LogLevel::Info, kLoadedLine));
    EXPECT_EQ(AdSdk::Instance().CountRecords("ShowConsentDialog"), 1);
}

TEST_F(AdEventListenerTest, TakesTheWrapperFromItsFieldWhenSetInTheScene) {
    Mediation* mediation = StartedWrapper(ConsentApplies());
    engine::GameObject* object = engine::GameObject::Create("Listener");
    // An active object wakes its component inside AddComponent, and a listener without a wrapper
    // then removes itself. Keeping the object inactive allows _demoGUI to be set first.
    object->SetActive(false);
    auto* listener = object->AddComponent<AdEventListener>();
    listener->_demoGUI = mediation;
    object->SetActive(true);

    mediation->LoadConsent();
    engine_.StepSeconds(1.5);
    EXPECT_TRUE(logs_->Messages(LogLevel::Error).empty());
    EXPECT_EQ(AdSdk::Instance().CountRecords("ShowConsentDialog"), 1);
}

TEST_F(AdEventListenerTest, WithoutAWrapperItReportsAndRemovesItself) {
    Mediation* mediation = StartedWrapper(ConsentApplies());
    engine::GameObject* object = engine::GameObject::Create("Listener");
    object->AddComponent<AdEventListener>();
    // Read before any frame is stepped: the error comes from AddComponent itself. The started
    // wrapper sits on another object, and the listener does not look for it there.
    EXPECT_EQ(logs_->Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "AdEventListener has no Mediation reference, set _demoGUI in the inspector !"}));

    mediation->LoadConsent();
    engine_.StepSeconds(1.5);
    EXPECT_EQ(object->GetComponent<AdEventListener>(), nullptr);
    EXPECT_FALSE(logs_->Has(LogLevel::Info, kLoadedLine));
    EXPECT_EQ(AdSdk::Instance().CountRecords("ShowConsentDialog"), 0);
}

TEST_F(AdEventListenerTest, FailuresAreLoggedAsErrorsWithActionUnitAndReason) {
    AdSettings settings = ConsentApplies();
    // With a fill rate of 0 the loads fail, and a list of one reason makes the logged reason
    // predictable.
    settings.fillRate = 0.0;
    settings.failureReasons = {"NETWORK_TIMEOUT"};
    Mediation* mediation = StartedWrapper(settings, /*withListener=*/true);
    mediation->RequestBanner();
    mediation->ShowRewarded();
    mediation->ShowConsent();  // nothing loaded yet; the dialog has no ad unit to name
    engine_.StepSeconds(1.5);

    const auto errors = logs_->Messages(LogLevel::Error);
    // The order is by time, not by request: the two shows fail without waiting for a load, and the
    // load failures come a second after their requests. ShowRewarded also requests its unit, which
    // gives the fourth line.
    EXPECT_EQ(
        errors,
        (std::vector<std::string>{
            "Rewarded video play failed for AdUnit: " + kRewarded + " with error: AD_NOT_READY",
            "Consent dialog failed with error: CONSENT_DIALOG_NOT_READY",
            "Banner load failed for AdUnit: " + kBanner + " with error: NETWORK_TIMEOUT",
            "Rewarded video load failed for AdUnit: " + kRewarded + " with error: NETWORK_TIMEOUT",
        }));
}

}  // namespace
}  // namespace ads::test

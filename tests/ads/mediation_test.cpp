/*
 * Runs the ad wrapper against the simulated SDK and compares two traces: the calls the SDK
 * recorded and the information lines the wrapper logged. Most tests take a wrapper from
 * StartedWrapper, which empties both traces, then change its unit lists, hideAds or the saved
 * remove-ads flag and call an operation. The SDK, Mediation::Instance and
 * RemoveAdsSaveData::Instance are reached as global state, so a test sets what it depends on. SDK
 * answers need simulated time, so a test that runs no further frames sees just the immediate
 * calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ad_build_settings.h"
#include "ads/mediation.h"
#include "engine/services/data_folder.h"
#include "save/remove_ads_save_data.h"
#include "save/remove_ads_save_load.h"
#include "tests/ads/ads_test_support.h"

using namespace save;
using namespace ads;

namespace ads::test {
namespace {

using engine::LogLevel;
using engine::ads::AdSdk;
using engine::ads::ConsentStatus;
using engine::ads::GdprApplies;
using Lines = std::vector<std::string>;

using MediationTest = AdsTest;

// A component of the first scene that asks for consent in its own start, as the splash does.
class ConsentAtStart : public engine::Component {
    // Start uses Mediation::Instance without a null check, so a wrapper must have registered
    // itself before this component starts.
    TRIFORM_COMPONENT(ConsentAtStart)
    void Start() override { Mediation::Instance->LoadConsent(); }
};
TRIFORM_DEFINE_TYPE(ConsentAtStart, t) {}

// Comparing the whole call list fixes the order as well as the contents: the SDK is initialized
// first, then the banner, interstitial and rewarded lists follow. Two interstitial units must give
// one call holding both, not two calls.
TEST_F(MediationTest, StartLoadsTheRemoveAdsFileThenStartsTheSdkWithEveryUnitList) {
    AdSdk::Instance().Configure(Quick());
    RemoveAdsSaveData::Instance.RemoveAds = true;  // left over: the start replaces the record
    Mediation* mediation = AddWrapper();
    mediation->_interstitialAdUnits = {kInterstitial, kBanner2};
    // One frame is enough, because the calls are recorded during the start itself, well before the
    // half second the SDK needs to come up.
    engine_.Step();

    EXPECT_EQ(
        SdkCalls(),
        (Lines{"InitializeSdk(" + kBanner + ")", "LoadBannerPluginsForAdUnits([" + kBanner + "])",
               "LoadInterstitialPluginsForAdUnits([" + kInterstitial + ", " + kBanner2 + "])",
               "LoadRewardedVideoPluginsForAdUnits([" + kRewarded + "])"}));
    const Lines lines = logs_->Messages(LogLevel::Info);
    ASSERT_FALSE(lines.empty());
    // The SDK's own lines go to the same log, so finding this line at the front proves that the
    // file was handled before the first SDK call. It reports a creation because the temporary data
    // folder holds no file yet.
    EXPECT_EQ(lines.front(), "Remove Ads Creation Successful --> " +
                                 engine::DataFolder::File("RemoveAdsSavedGame.json"));
    EXPECT_FALSE(RemoveAdsSaveData::Instance.RemoveAds);
    EXPECT_TRUE(std::filesystem::exists(data_.path() / "RemoveAdsSavedGame.json"));
}

TEST_F(MediationTest, StartsBeforeTheOtherComponentsOfItsScene) {
    engine::ads::AdSettings settings = Quick();
    // The regulation has to apply here: with No, LoadConsent would load no dialog whatever the
    // start order, and the count below could not tell the two orders apart.
    settings.gdprApplies = GdprApplies::Yes;
    AdSdk::Instance().Configure(settings);
    // Created ahead of the wrapper, so the test cannot pass merely because the wrapper's object
    // was made first.
    engine::GameObject::Create("Splash")->AddComponent<ConsentAtStart>();
    AddWrapper();
    engine_.Step();
    // Had the splash started first, the SDK could not yet have told whether the regulation
    // applies, and no dialog would have been loaded.
    EXPECT_EQ(AdSdk::Instance().CountRecords("LoadConsentDialog"), 1);
    EXPECT_EQ(SdkCalls().front(), "InitializeSdk(" + kBanner + ")");
}

TEST_F(MediationTest, DefaultUnitsAreTheBuildSettingsAndWellFormed) {
    // Added directly instead of through AddWrapper, which would overwrite the lists with test
    // units. No frame is run, so the fields are read as they were constructed.
    Mediation* mediation = engine::GameObject::Create("M")->AddComponent<Mediation>();
    EXPECT_EQ(mediation->_bannerAdUnits, ads_build_settings::BannerAdUnits());
    EXPECT_EQ(mediation->_interstitialAdUnits, ads_build_settings::InterstitialAdUnits());
    EXPECT_EQ(mediation->_rewardedVideoAdUnits, ads_build_settings::RewardedVideoAdUnits());
    // Of the three lists just this one must have entries, since without banner units the wrapper
    // does not start the SDK. The loop below accepts the other two empty.
    ASSERT_FALSE(mediation->_bannerAdUnits.empty());
    for (const auto* list : {&mediation->_bannerAdUnits, &mediation->_interstitialAdUnits,
                             &mediation->_rewardedVideoAdUnits})
        for (const std::string& id : *list) EXPECT_TRUE(engine::ads::IsValidAdUnitId(id)) << id;
    EXPECT_EQ(mediation->bannerPosition, BannerPosition::TopCenter);
    EXPECT_FALSE(mediation->hideAds);
}

TEST_F(MediationTest, WithoutBannerUnitsTheSdkIsNotStartedAndLaterCallsStillFollowTheirLists) {
    AdSdk::Instance().Configure(Quick());
    Mediation* mediation = AddWrapper();
    mediation->_bannerAdUnits.clear();
    // A full second is twice the 0.5 s start delay, so an SDK that is still down afterwards was
    // not started at all, rather than being slow.
    engine_.StepSeconds(1.0);

    EXPECT_EQ(logs_->Messages(LogLevel::Error),
              (Lines{"No banner AdUnits have been assigned to Mediation, the ad SDK is not "
                     "started. Set _bannerAdUnits in the inspector !"}));
    EXPECT_TRUE(SdkCalls().empty());
    EXPECT_FALSE(AdSdk::Instance().IsSdkInitialized());
    // The remove-ads record is there all the same.
    EXPECT_TRUE(logs_->CountContaining(LogLevel::Info, "Remove Ads Creation Successful") == 1);

    Clear();
    // The show logs its line for the empty list, and its follow-up request adds nothing. The
    // interstitial list is still filled, so that request reaches the SDK even though it was never
    // initialized.
    mediation->ShowBanner();
    mediation->RequestInterstitial();
    EXPECT_EQ(GameLines(), (Lines{"No banner AdUnits available",
                                  "requesting interstitial with AdUnit: " + kInterstitial}));
    EXPECT_EQ(SdkCalls(), (Lines{"RequestInterstitialAd(" + kInterstitial + ", \"\", \"\")"}));
}

TEST_F(MediationTest, SavedRemoveAdsFlagSuppressesAdsOnlyWithHideAds) {
    RemoveAdsSaveData::Instance = RemoveAdsSaveData(true);
    RemoveAdsSaveLoad::SaveProgress();
    // Puts the default record back in memory, so the true flag found after the start can only have
    // come from the file.
    RemoveAdsSaveData::Instance = RemoveAdsSaveData();

    Mediation* mediation = StartedWrapper();
    EXPECT_TRUE(RemoveAdsSaveData::Instance.RemoveAds);
    mediation->RequestBanner();
    EXPECT_EQ(SdkCalls(), (Lines{"CreateBanner(" + kBanner + ", TopCenter)"}));

    Clear();
    // The flag alone let the request through above. With hideAds set as well, the same call logs
    // the refusal and makes no SDK call.
    mediation->hideAds = true;
    mediation->RequestBanner();
    EXPECT_EQ(GameLines(), (Lines{"No banner AdUnits available"}));
    EXPECT_TRUE(SdkCalls().empty());
}

// Every operation under each combination of hideAds and the saved flag.
TEST_F(MediationTest, GateTable) {
    // One wrapper serves all 48 cases, twelve operations under four settings. No frame runs inside
    // the loops, so no delayed SDK answer can slip into a later case.
    Mediation* m = StartedWrapper();
    const std::string noBanner = "No banner AdUnits available";
    const std::string noInterstitial = "No Interstitial AdUnits available";
    struct Row {
        const char* name;
        // Kept as a callable so that the same operation can be repeated under the four settings.
        std::function<void()> call;
        // Whether it gets through with (hideAds, flag) = (F,F), (F,T), (T,F), (T,T).
        bool through[4];
        Lines lines;  // when it gets through
        Lines calls;
        Lines blockedLines;
    };
    // The gates differ by operation. Banner and interstitial requests and shows are blocked only
    // when both switches are on, while ShowRewarded and ShowConsent are blocked by hideAds alone.
    // Hiding, destroying, RequestRewarded and the other consent calls get through in every column.
    // A blocked ShowBanner or ShowInterstitial logs nothing, which also shows that its follow-up
    // request is skipped: that request would have logged its own refusal.
    const std::vector<Row> rows = {
        {"RequestBanner",
         [&] { m->RequestBanner(); },
         {true, true, true, false},
         {"requesting banner with AdUnit: " + kBanner},
         {"CreateBanner(" + kBanner + ", TopCenter)"},
         {noBanner}},
        {"ShowBanner",
         [&] { m->ShowBanner(); },
         {true, true, true, false},
         {"showing banner with AdUnit: " + kBanner, "requesting banner with AdUnit: " + kBanner},
         {"ShowBanner(" + kBanner + ", true)", "CreateBanner(" + kBanner + ", TopCenter)"},
         {}},
        {"HideBanner",
         [&] { m->HideBanner(); },
         {true, true, true, true},
         {"hiding banner with AdUnit: " + kBanner},
         {"ShowBanner(" + kBanner + ", false)"},
         {}},
        {"DestroyBanner",
         [&] { m->DestroyBanner(); },
         {true, true, true, true},
         {"destroying banner with AdUnit: " + kBanner},
         {"DestroyBanner(" + kBanner + ")"},
         {}},
        {"RequestInterstitial",
         [&] { m->RequestInterstitial(); },
         {true, true, true, false},
         {"requesting interstitial with AdUnit: " + kInterstitial},
         {"RequestInterstitialAd(" + kInterstitial + ", \"\", \"\")"},
         {noInterstitial}},
        {"ShowInterstitial",
         [&] { m->ShowInterstitial(); },
         {true, true, true, false},
         {"showing interstitial with AdUnit: " + kInterstitial,
          "requesting interstitial with AdUnit: " + kInterstitial},
         {"ShowInterstitialAd(" + kInterstitial + ")",
          "RequestInterstitialAd(" + kInterstitial + ", \"\", \"\")"},
         {}},
        {"RequestRewarded",
         [&] { m->RequestRewarded(); },
         {true, true, true, true},
         {"requesting rewarded video with AdUnit: " + kRewarded},
         {RewardedRequest(kRewarded)},
         {}},
        {"ShowRewarded",
         [&] { m->ShowRewarded(); },
         {true, true, false, false},
         {"showing rewarded video with AdUnit: " + kRewarded,
          "requesting rewarded video with AdUnit: " + kRewarded},
         {"ShowRewardedVideo(" + kRewarded + ", \"\")", RewardedRequest(kRewarded)},
         {}},
        {"LoadConsent",
         [&] { m->LoadConsent(); },
         {true, true, true, true},
         {},
         {"IsGdprApplicable() -> No"},
         {}},
        {"ShowConsent",
         [&] { m->ShowConsent(); },
         {true, true, false, false},
         {},
         {"IsGdprApplicable() -> No"},
         {}},
        {"GrantConsent",
         [&] { m->GrantConsent(); },
         {true, true, true, true},
         {},
         {"GrantConsent()"},
         {}},
        {"RevokeConsent",
         [&] { m->RevokeConsent(); },
         {true, true, true, true},
         {},
         {"RevokeConsent()"},
         {}},
    };
    for (const Row& row : rows) {
        for (int combo = 0; combo < 4; ++combo) {
            // The arithmetic must match the column order of through: combo 2 gives hideAds true
            // and flag false, which is the third column, (T,F).
            const bool hideAds = combo >= 2;
            const bool flag = combo % 2 == 1;
            SCOPED_TRACE(std::string(row.name) + " hideAds=" + (hideAds ? "true" : "false") +
                         " flag=" + (flag ? "true" : "false"));
            m->hideAds = hideAds;
            RemoveAdsSaveData::Instance.RemoveAds = flag;
            // Cleared right before the call, so a row is compared with its own lines and calls and
            // not with those of the case before it.
            Clear();
            row.call();
            if (row.through[combo]) {
                EXPECT_EQ(GameLines(), row.lines);
                EXPECT_EQ(SdkCalls(), row.calls);
            } else {
                EXPECT_EQ(GameLines(), row.blockedLines);
                EXPECT_TRUE(SdkCalls().empty());
            }
        }
    }
}

TEST_F(MediationTest, EmptyListsLogTheirLineOnlyWhereTheyShould) {
    // The gate is open in this test: hideAds keeps its default and the fresh remove-ads record has
    // its flag off. RequestBanner and RequestInterstitial therefore stay silent here, although
    // they log these same texts when the gate blocks them.
    Mediation* m = StartedWrapper();
    m->_bannerAdUnits.clear();
    m->_interstitialAdUnits.clear();
    m->_rewardedVideoAdUnits.clear();
    const std::string noBanner = "No banner AdUnits available";
    const std::string noInterstitial = "No Interstitial AdUnits available";
    const std::vector<std::pair<std::function<void()>, Lines>> cases = {
        {[&] { m->RequestBanner(); }, {}},
        // Once: the request that follows the show is silent on an empty list.
        {[&] { m->ShowBanner(); }, {noBanner}},
        {[&] { m->HideBanner(); }, {noBanner}},
        {[&] { m->DestroyBanner(); }, {noBanner}},
        {[&] { m->RequestInterstitial(); }, {}},
        {[&] { m->ShowInterstitial(); }, {noInterstitial}},
        {[&] { m->RequestRewarded(); }, {}},
        {[&] { m->ShowRewarded(); }, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The callables have no names, so the index is what identifies a failing case.
        SCOPED_TRACE("case " + std::to_string(i));
        Clear();
        cases[i].first();
        EXPECT_EQ(GameLines(), cases[i].second);
        EXPECT_TRUE(SdkCalls().empty());
    }
}

TEST_F(MediationTest, ListsAreWalkedInOrderBeforeTheFollowUpRequest) {
    Mediation* m = StartedWrapper();
    m->_bannerAdUnits = {kBanner, kBanner2};
    // Two units are needed to tell the orders apart. Both shows must come before the first
    // request, so the sequence is show 1, show 2, request 1, request 2, and not a show and a
    // request for each unit in turn.
    m->ShowBanner();
    // Each unit's line comes just before the SDK's own record of the call made for it.
    EXPECT_EQ(
        logs_->Messages(LogLevel::Info),
        (Lines{"showing banner with AdUnit: " + kBanner, "AdSDK: ShowBanner(" + kBanner + ", true)",
               "showing banner with AdUnit: " + kBanner2,
               "AdSDK: ShowBanner(" + kBanner2 + ", true)",
               "requesting banner with AdUnit: " + kBanner,
               "AdSDK: CreateBanner(" + kBanner + ", TopCenter)",
               "requesting banner with AdUnit: " + kBanner2,
               "AdSDK: CreateBanner(" + kBanner2 + ", TopCenter)"}));
}

TEST_F(MediationTest, BannerPositionMapsByValueAndOutOfRangeCreatesNothing) {
    Mediation* m = StartedWrapper();
    // Runs through the valid values 0 to 6 and the nearest value on either side. A null name marks
    // a position for which no banner may be created.
    const std::vector<std::pair<int, const char*>> cases = {
        {-1, nullptr},       {0, "TopLeft"},     {1, "TopCenter"},
        {2, "TopRight"},     {3, "Centered"},    {4, "BottomLeft"},
        {5, "BottomCenter"}, {6, "BottomRight"}, {7, nullptr},
    };
    for (const auto& [value, name] : cases) {
        SCOPED_TRACE(value);
        Clear();
        m->bannerPosition = static_cast<BannerPosition>(value);
        m->RequestBanner();
        // Expected for -1 and 7 too: an unusable position stops the SDK call but not the line that
        // announces the request.
        EXPECT_EQ(GameLines(), (Lines{"requesting banner with AdUnit: " + kBanner}));
        if (name) {
            EXPECT_EQ(SdkCalls(), (Lines{"CreateBanner(" + kBanner + ", " + name + ")"}));
        } else {
            EXPECT_TRUE(SdkCalls().empty());
        }
    }
}

TEST_F(MediationTest, ConsentIsLoadedOnlyWhereTheRegulationAppliesAndShownOnlyWithoutConsent) {
    Mediation* m = StartedWrapper();
    struct Case {
        GdprApplies gdpr;
        ConsentStatus status;
        bool loads;
        bool shows;
    };
    // All nine combinations of the two settings. Loading depends on the regulation alone, so a
    // granted consent still loads a dialog; showing also requires that consent is not granted.
    // NotYetDetermined gives the same results as No.
    const std::vector<Case> cases = {
        {GdprApplies::Yes, ConsentStatus::Unknown, true, true},
        {GdprApplies::Yes, ConsentStatus::Denied, true, true},
        {GdprApplies::Yes, ConsentStatus::Granted, true, false},
        {GdprApplies::No, ConsentStatus::Unknown, false, false},
        {GdprApplies::No, ConsentStatus::Denied, false, false},
        {GdprApplies::No, ConsentStatus::Granted, false, false},
        {GdprApplies::NotYetDetermined, ConsentStatus::Unknown, false, false},
        {GdprApplies::NotYetDetermined, ConsentStatus::Denied, false, false},
        {GdprApplies::NotYetDetermined, ConsentStatus::Granted, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::ads::GdprAppliesName(c.gdpr)) + " / " +
                     engine::ads::ConsentStatusName(c.status));
        // The wrapper is kept while the SDK is reset for each case, so its start does not run
        // again. The SDK is therefore configured and initialized by hand below, and that call is
        // cleared from the record.
        AdSdk::ResetForTests();
        engine::ads::AdSettings settings = Quick();
        settings.gdprApplies = c.gdpr;
        settings.consentStatus = c.status;
        AdSdk& sdk = AdSdk::Instance();
        sdk.Configure(settings);
        sdk.InitializeSdk(kBanner);
        sdk.ClearRecords();

        m->LoadConsent();
        EXPECT_EQ(sdk.CountRecords("LoadConsentDialog"), c.loads ? 1 : 0);
        // No frame runs after the load, so the dialog has had no time to arrive. What is counted
        // is the wrapper's call to the SDK, not a dialog on screen.
        m->ShowConsent();
        EXPECT_EQ(sdk.CountRecords("ShowConsentDialog"), c.shows ? 1 : 0);
    }
}

TEST_F(MediationTest, SecondWrapperRemovesItselfAndTheFirstStaysForTheRun) {
    engine::ads::AdSettings settings = Quick();
    settings.gdprApplies = GdprApplies::Yes;
    // Started without a listener, so a dialog shown later in this test could only be the work of
    // the copy's listener.
    Mediation* first = StartedWrapper(settings);
    EXPECT_EQ(Mediation::Instance, first);
    EXPECT_EQ(first->gameObject().scene(), -1);  // kept across scene loads

    // Have a consent dialog ready, so that the copy's listener would have something to show.
    first->LoadConsent();
    // Longer than the one-second load delay, so the dialog's answer has arrived by the time
    // readiness is asserted.
    engine_.StepSeconds(1.5);
    ASSERT_TRUE(AdSdk::Instance().IsConsentDialogReady());
    Clear();

    AddWrapper("Mediation copy", /*withListener=*/true);
    first->LoadConsent();  // the loaded dialog is reported again on the next frame
    engine_.Step();

    EXPECT_EQ(engine::GameObject::Find("Mediation copy"), nullptr);
    EXPECT_EQ(Mediation::Instance, first);
    EXPECT_EQ(AdSdk::Instance().CountRecords("InitializeSdk"), 0);
    // The text matches through the file name RemoveAdsSavedGame.json in the logged path; the
    // message itself spells the words apart. A count of zero means the copy logged neither a load
    // nor a creation of that file.
    EXPECT_EQ(logs_->CountContaining(LogLevel::Info, "RemoveAds"), 0);
    EXPECT_EQ(AdSdk::Instance().CountRecords("ShowConsentDialog"), 0);
    EXPECT_FALSE(logs_->Has(LogLevel::Info, "Consent dialog loaded, showing it"));

    // Once the kept wrapper is destroyed and a frame has run, Instance must be null and not still
    // point at the removed component.
    engine::GameObject::Destroy(&first->gameObject());
    engine_.Step();
    EXPECT_EQ(Mediation::Instance, nullptr);
}

}  // namespace
}  // namespace ads::test

/*
 * Checks the static calls the game uses for advertising. With no wrapper they warn or stay silent;
 * with one they pass the call on to it, and it calls the SDK. A table of the calls is walked in a
 * fixed order, with the log and the SDK's record cleared before each entry so that it is judged
 * alone. The timed sequence of AdsCalling is then run against the engine's clock, with and without
 * a wrapper.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ads_calling.h"
#include "ads/mediation.h"
#include "ads/vorn_ads_manager.h"
#include "save/remove_ads_save_data.h"
#include "tests/ads/ads_test_support.h"

using namespace save;
using namespace ads;

namespace ads::test {
namespace {

using engine::LogLevel;
using engine::ads::AdSdk;
using Lines = std::vector<std::string>;

const char* const kNotFound = "Mediation Instance Not Found !";

struct FacadeCall {
    const char* name;
    void (*call)();
};

// The order matters: the forwarding test pairs entry i with entry i of its own list, and some
// calls change what later ones do. ShowConsent comes before ForceGDPR, so the SDK still answers
// No, and RemoveAdvertisements comes last because it sets hideAds, which would block ShowRewarded.
const std::vector<FacadeCall> kFacade = {
    {"ShowAdvertisement", &Vorn_AdsManager::ShowAdvertisement},
    {"ShowBanner", &Vorn_AdsManager::ShowBanner},
    {"HideBanner", &Vorn_AdsManager::HideBanner},
    {"DestroyBanner", &Vorn_AdsManager::DestroyBanner},
    {"ShowRewarded", &Vorn_AdsManager::ShowRewarded},
    {"ShowConsent", &Vorn_AdsManager::ShowConsent},
    {"GrantConsent", &Vorn_AdsManager::GrantConsent},
    {"RevokeConsent", &Vorn_AdsManager::RevokeConsent},
    {"ForceGDPR", &Vorn_AdsManager::ForceGDPR},
    {"RemoveAdvertisements", &Vorn_AdsManager::RemoveAdvertisements},
};

using FacadeTest = AdsTest;

TEST_F(FacadeTest, WithoutAWrapperEveryCallButTheConsentOnesWarnsAndNothingReachesTheSdk) {
    for (const FacadeCall& f : kFacade) {
        SCOPED_TRACE(f.name);
        Clear();
        f.call();
        const std::string name = f.name;
        // These three do nothing without a wrapper, not even warn; the other seven, ForceGDPR
        // among them, log the warning once.
        const bool silent =
            name == "ShowConsent" || name == "GrantConsent" || name == "RevokeConsent";
        EXPECT_EQ(logs_->Messages(LogLevel::Warning), silent ? Lines{} : Lines{kNotFound});
        EXPECT_TRUE(logs_->Messages(LogLevel::Info).empty());
        EXPECT_TRUE(AdSdk::Instance().Records().empty());
    }
}

TEST_F(FacadeTest, WithAWrapperEachCallLogsAndForwards) {
    Mediation* m = StartedWrapper();
    const std::string request = "RequestInterstitialAd(" + kInterstitial + ", \"\", \"\")";
    // Each pair holds the game's log lines, then the SDK calls. A show is followed by a request
    // for the same unit, so the ShowBanner entry expects ShowBanner(..., true) and then
    // CreateBanner.
    const std::vector<std::pair<Lines, Lines>> expected = {
        // ShowAdvertisement
        {{"Show Ad Called ---------->", "showing interstitial with AdUnit: " + kInterstitial,
          "requesting interstitial with AdUnit: " + kInterstitial},
         {"ShowInterstitialAd(" + kInterstitial + ")", request}},
        // ShowBanner
        {{"Show Banner Called ---------->", "showing banner with AdUnit: " + kBanner,
          "requesting banner with AdUnit: " + kBanner},
         {"ShowBanner(" + kBanner + ", true)", "CreateBanner(" + kBanner + ", TopCenter)"}},
        // HideBanner
        {{"Hide Banner Called ---------->", "hiding banner with AdUnit: " + kBanner},
         {"ShowBanner(" + kBanner + ", false)"}},
        // DestroyBanner
        {{"Destroy Banner Called ---------->", "destroying banner with AdUnit: " + kBanner},
         {"DestroyBanner(" + kBanner + ")"}},
        // ShowRewarded
        {{"Rewarded Video Ad Called ---------->",
          "showing rewarded video with AdUnit: " + kRewarded,
          "requesting rewarded video with AdUnit: " + kRewarded},
         {"ShowRewardedVideo(" + kRewarded + ", \"\")", RewardedRequest(kRewarded)}},
        // ShowConsent, before the regulation is forced
        {{}, {"IsGdprApplicable() -> No"}},
        {{}, {"GrantConsent()"}},
        {{}, {"RevokeConsent()"}},
        {{}, {"ForceGdprApplicable()"}},
        // RemoveAdvertisements: the wrapper's own line only
        {{"hiding banner with AdUnit: " + kBanner}, {"ShowBanner(" + kBanner + ", false)"}},
    };
    ASSERT_EQ(expected.size(), kFacade.size());
    for (std::size_t i = 0; i < kFacade.size(); ++i) {
        SCOPED_TRACE(kFacade[i].name);
        Clear();
        kFacade[i].call();
        EXPECT_EQ(GameLines(), expected[i].first);
        EXPECT_EQ(logs_->Count(LogLevel::Warning, kNotFound), 0);
        EXPECT_EQ(SdkCalls(), expected[i].second);
    }
    EXPECT_TRUE(m->hideAds);
    EXPECT_FALSE(RemoveAdsSaveData::Instance.RemoveAds);
}

TEST_F(FacadeTest, RemoveAdvertisementsKeepsInterstitialsUnlessTheSavedFlagIsSet) {
    StartedWrapper();
    Vorn_AdsManager::RemoveAdvertisements();
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        // Set after the wrapper has started, since its start replaces this record. hideAds is
        // already true from the call above, so false lets the show through (1 record) and true
        // stops it (0 records).
        RemoveAdsSaveData::Instance.RemoveAds = flag;
        Clear();
        Vorn_AdsManager::ShowAdvertisement();
        EXPECT_EQ(AdSdk::Instance().CountRecords("ShowInterstitialAd"), flag ? 0 : 1);
        EXPECT_TRUE(logs_->Has(LogLevel::Info, "Show Ad Called ---------->"));
    }
}

// Log records of the game's own lines with the time they were written.
std::vector<std::pair<std::string, double>> Timed(const engine::LogCapture& capture) {
    // rfind with position 0 matches only at the start of the text, so "AdSDK: ShowBanner(...)" is
    // dropped and a line that merely mentions AdSDK further on is kept.
    std::vector<std::pair<std::string, double>> out;
    for (const auto& r : capture.records())
        if (r.level == LogLevel::Info && r.message.rfind("AdSDK", 0) != 0)
            out.emplace_back(r.message, r.time);
    return out;
}

TEST_F(FacadeTest, AdsCallingRequestsAtFiveSecondsThenShowsAtSevenNineAndElevenOnce) {
    StartedWrapper();
    engine::GameObject::Create("Ads")->AddComponent<AdsCalling>();
    engine_.Step();  // starts here
    const double start = engine_.time();
    // Runs well past the last show at 11 s, so that a sequence that repeated would be caught by
    // the counts below.
    engine_.StepSeconds(30.0);

    // A wait can only end on a frame, so a line may be late by up to one frame; the 1e-6 absorbs
    // rounding.
    const double frame = engine_.fixedStep();
    auto at = [&](const std::string& line) {
        std::vector<double> times;
        for (const auto& [message, time] : Timed(*logs_))
            if (message == line) times.push_back(time - start);
        return times;
    };
    auto expectOnceAt = [&](const std::string& line, double seconds) {
        SCOPED_TRACE(line);
        const auto times = at(line);
        // ASSERT leaves only this lambda, which is enough to keep times[0] from being read when
        // the line is absent; the checks after the call still run.
        ASSERT_EQ(times.size(), 1u);
        EXPECT_GE(times[0], seconds - 1e-6);
        EXPECT_LE(times[0], seconds + frame + 1e-6);
    };
    expectOnceAt("showing banner with AdUnit: " + kBanner, 7.0);
    expectOnceAt("showing interstitial with AdUnit: " + kInterstitial, 9.0);
    expectOnceAt("showing rewarded video with AdUnit: " + kRewarded, 11.0);

    // The first requests at 5 s, in this order; each show is followed by new requests.
    const auto lines = Timed(*logs_);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].first, "requesting banner with AdUnit: " + kBanner);
    EXPECT_EQ(lines[1].first, "requesting interstitial with AdUnit: " + kInterstitial);
    EXPECT_EQ(lines[2].first, "requesting rewarded video with AdUnit: " + kRewarded);
    EXPECT_NEAR(lines[0].second - start, 5.0, frame + 1e-6);
    // The totals cover the whole run. One of the three is the request at 5 s, and another is the
    // one the wrapper makes after its show.
    EXPECT_EQ(at("requesting interstitial with AdUnit: " + kInterstitial).size(), 3u);
    EXPECT_EQ(at("requesting rewarded video with AdUnit: " + kRewarded).size(), 3u);
    // Requested at 5 s, the interstitial had loaded by 9 s and was shown.
    EXPECT_EQ(SdkEvents("InterstitialShown"), 1);
}

TEST_F(FacadeTest, AdsCallingWithoutAWrapperWarnsInsteadOfFailing) {
    engine::GameObject::Create("Ads")->AddComponent<AdsCalling>();
    engine_.StepSeconds(12.0);
    // 12 s reaches past the last show at 11 s. More than one warning means that the sequence goes
    // on after it has first missed the wrapper.
    EXPECT_EQ(logs_->Count(LogLevel::Warning, kNotFound), 4);
    EXPECT_TRUE(AdSdk::Instance().Records().empty());
}

}  // namespace
}  // namespace ads::test

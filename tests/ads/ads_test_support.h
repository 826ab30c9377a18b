#pragma once
// What the advertising tests share: a fresh engine with its own data folder, the simulated SDK
// with quick answers, a started wrapper with units of the tests' own, and the two records the
// tests read back (the SDK's calls and the wrapper's log lines).

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "ads/ad_build_settings.h"
#include "ads/ad_event_listener.h"
#include "ads/mediation.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/packages/ads_sdk/ad_sdk.h"
#include "tests/support/test_support.h"

using namespace ads;

namespace ads::test {

inline const std::string kBanner = "b0000000000000000000000000000001";
inline const std::string kBanner2 = "b0000000000000000000000000000002";
inline const std::string kInterstitial = "10000000000000000000000000000001";
inline const std::string kRewarded = "70000000000000000000000000000001";

// The rewarded request as the SDK records it, with the targeting this build was given.
inline std::string RewardedRequest(const std::string& unit) {
    auto number = [](double value) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    };
    return "RequestRewardedVideo(" + unit + ", [], \"" +
           std::string(ads_build_settings::kRewardedVideoKeywords) + "\", \"\", " +
           number(ads_build_settings::kRewardedVideoLatitude) + ", " +
           number(ads_build_settings::kRewardedVideoLongitude) + ", \"" +
           std::string(ads_build_settings::kRewardedVideoCustomerId) + "\")";
}

class AdsTest : public ::testing::Test {
  public:
    // Answers come one second after a request; the SDK is up half a second after its start.
    static engine::ads::AdSettings Quick() {
        engine::ads::AdSettings settings;
        settings.initDelay = 0.5;
        settings.loadDelay = 1.0;
        return settings;
    }

  protected:
    AdsTest() { engine::ads::AdSdk::ResetForTests(); }

    // A wrapper object with the test units (and a listener when asked), before its start.
    Mediation* AddWrapper(const std::string& name = "Mediation", bool withListener = false) {
        engine::GameObject* object = engine::GameObject::Create(name);
        auto* mediation = object->AddComponent<Mediation>();
        mediation->_bannerAdUnits = {kBanner};
        mediation->_interstitialAdUnits = {kInterstitial};
        mediation->_rewardedVideoAdUnits = {kRewarded};
        if (withListener) object->AddComponent<AdEventListener>();
        return mediation;
    }

    // A started wrapper with the SDK up; the SDK's record and the log are empty afterwards.
    Mediation* StartedWrapper(const engine::ads::AdSettings& settings = Quick(),
                              bool withListener = false) {
        engine::ads::AdSdk::Instance().Configure(settings);
        Mediation* mediation = AddWrapper("Mediation", withListener);
        engine_.StepSeconds(1.0);
        Clear();
        return mediation;
    }

    void Clear() {
        engine::ads::AdSdk::Instance().ClearRecords();
        logs_->Clear();
    }

    // The calls the SDK received, as "Name(args)" texts, oldest first.
    static std::vector<std::string> SdkCalls() {
        std::vector<std::string> calls;
        for (const auto& record : engine::ads::AdSdk::Instance().Records())
            if (!record.isEvent) calls.push_back(record.Text());
        return calls;
    }
    static int SdkEvents(std::string_view name) {
        int count = 0;
        for (const auto& record : engine::ads::AdSdk::Instance().Records())
            if (record.isEvent && record.name == name) ++count;
        return count;
    }

    // Information lines of the game's own code: everything but the SDK's own record lines.
    std::vector<std::string> GameLines() {
        std::vector<std::string> lines;
        for (const auto& line : logs_->Messages(engine::LogLevel::Info))
            if (line.rfind("AdSDK", 0) != 0) lines.push_back(line);
        return lines;
    }

    engine::Engine engine_;
    engine::ScopedLogCapture logs_;
    engine::test::TempDataFolder data_{"triform-ads"};
};

}  // namespace ads::test

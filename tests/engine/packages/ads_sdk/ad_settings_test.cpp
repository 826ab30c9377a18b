/*
 * Feeds ad settings from JSON text, from key=value options and from a file, then reads the fields
 * back. Bad input must leave the field's earlier value in place and log a warning that names the
 * key, so those tests check both the field and the captured log. A field nobody set shows its
 * default, which is how the tests tell ignored from applied.
 */
#include "engine/packages/ads_sdk/ad_settings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"

namespace engine::ads {
namespace {

TEST(AdSettingsTest, ReadsAJsonText) {
    AdSettings settings;
    settings.ApplyJson(R"({"fill_rate": 0.25, "load_delay": 3, "seed": 42,
                           "failure_reasons": ["NO_FILL", "SERVER_ERROR"],
                           "gdpr_applies": "yes", "consent_status": 1,
                           "consent_answer": "deny", "reward_label": "gems"})",
                       "ads.json");
    // Exact comparison is fine here: 0.25 and 3 have exact binary forms, so parsing brings in no
    // rounding.
    EXPECT_EQ(settings.fillRate, 0.25);
    EXPECT_EQ(settings.loadDelay, 3.0);
    EXPECT_EQ(settings.seed, 42u);
    EXPECT_EQ(settings.failureReasons, (std::vector<std::string>{"NO_FILL", "SERVER_ERROR"}));
    EXPECT_EQ(settings.gdprApplies, GdprApplies::Yes);
    EXPECT_EQ(settings.consentStatus, ConsentStatus::Denied);
    EXPECT_FALSE(settings.consentAnswerGrants);
    EXPECT_EQ(settings.rewardLabel, "gems");
}

TEST(AdSettingsTest, UnknownKeysAndBadValuesAreWarnedAboutAndIgnored) {
    // The capture has to exist before the first ApplyJson call, and it keeps collecting across the
    // later ones, so counts for a repeated message add up.
    ScopedLogCapture log;
    AdSettings settings;
    settings.ApplyJson(R"({"fill_rate": 2, "fil_rate": 0.5, "load_delay": -1,
                           "interstitial_seconds": 4})",
                       "ads.json");
    EXPECT_EQ(settings.fillRate, 1.0);
    EXPECT_EQ(settings.loadDelay, 1.0);
    EXPECT_EQ(settings.interstitialSeconds, 4.0);
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "\"fill_rate\""), 1);
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "unknown key \"fil_rate\""), 1);
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "\"load_delay\""), 1);

    settings.ApplyJson("[1, 2]", "ads.json");
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "not a JSON object"), 1);
    // The parser stops at a NUL; what follows it still makes the file unusable.
    settings.ApplyJson(std::string(R"({"fill_rate": 0.25})") + '\0' + "junk", "ads.json");
    // The count goes from 1 to 2 as the second unusable text is refused. Its 0.25 came before the
    // NUL, yet fillRate stays 1.0: a refused text is not applied in part.
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "not a JSON object"), 2);
    EXPECT_EQ(settings.fillRate, 1.0);

    // A value that cannot be used is named by its type: a deep one could not be written out.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Both values have the wrong type. The seed array is shallow and the reward_label array is
    // 100000 levels deep, and each costs just one warning.
    settings.ApplyJson(R"({"seed": [{"a": 1}], "reward_label": )" + deep + "}", "ads.json");
    EXPECT_TRUE(log->Has(LogLevel::Warning,
                         "AdSDK settings: ads.json: bad value (a JSON array) for key \"seed\", "
                         "ignored"));
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "for key \"reward_label\""), 1);
    EXPECT_EQ(settings.rewardLabel, "coins");
}

TEST(AdSettingsTest, ReadsKeyValueOptions) {
    ScopedLogCapture log;
    AdSettings settings;
    EXPECT_TRUE(settings.ApplyOption("fill_rate=0.5"));
    // The space after the comma is not part of the second reason.
    EXPECT_TRUE(settings.ApplyOption("failure_reasons=NO_FILL, NETWORK_TIMEOUT"));
    // Hexadecimal is accepted for the seed: 0x10 reads as 16.
    EXPECT_TRUE(settings.ApplyOption("seed=0x10"));
    EXPECT_FALSE(settings.ApplyOption("rewarded_seconds=soon"));
    EXPECT_FALSE(settings.ApplyOption("verbose"));
    EXPECT_EQ(settings.fillRate, 0.5);
    EXPECT_EQ(settings.failureReasons, (std::vector<std::string>{"NO_FILL", "NETWORK_TIMEOUT"}));
    EXPECT_EQ(settings.seed, 16u);
    EXPECT_EQ(settings.rewardedSeconds, 10.0);
    EXPECT_TRUE(log->Has(LogLevel::Warning,
                         "AdSDK settings: --ads: bad value \"soon\" for key \"rewarded_seconds\" "
                         "(seconds, 0 or more), ignored"));
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "\"verbose\" is not key=value"), 1);
}

TEST(AdSettingsTest, LoadsAFileAndFallsBackToTheDefaultsWithoutOne) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("triform_ads_settings_test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "ads.json").string();
    // A leftover file from an earlier process with the same id would hide the missing-file case.
    std::filesystem::remove(path);
    EXPECT_EQ(AdSettings::LoadFile(path).fillRate, 1.0);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadFile reads it.
    std::ofstream(path) << R"({"fill_rate": 0.75})";
    EXPECT_EQ(AdSettings::LoadFile(path).fillRate, 0.75);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::ads

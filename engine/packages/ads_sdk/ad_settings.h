#pragma once
// How the simulated ad service behaves: delays, fill, display times and the privacy answers.
// Read from "ads.json" in the data folder and from `--ads key=value` options; each key is
// described in docs/ads-sdk.md.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/packages/ads_sdk/ad_vocabulary.h"

namespace engine::ads {

struct AdSettings {
    std::uint64_t seed = 0x616473646b2d3031ull;            // seed
    double initDelay = 0.5;                                // init_delay, unscaled seconds
    double loadDelay = 1.0;                                // load_delay
    double fillRate = 1.0;                                 // fill_rate, 0..1
    std::vector<std::string> failureReasons{"NO_FILL"};    // failure_reasons
    double interstitialSeconds = 5.0;                      // interstitial_seconds
    double rewardedSeconds = 10.0;                         // rewarded_seconds
    double expireSeconds = 14400.0;                        // expire_seconds
    std::string rewardLabel = "coins";                     // reward_label
    double rewardAmount = 1.0;                             // reward_amount
    GdprApplies gdprApplies = GdprApplies::No;             // gdpr_applies
    ConsentStatus consentStatus = ConsentStatus::Unknown;  // consent_status
    bool consentAnswerGrants = true;                       // consent_answer
    double consentSeconds = 3.0;                           // consent_seconds

    // Sets one key from its text. A key it does not know, or a value it cannot use, is logged
    // as a warning that names `source` and the key, and leaves the settings as they were.
    bool Set(std::string_view key, std::string_view value, std::string_view source);
    // "key=value", as given to `triform run --ads`.
    bool ApplyOption(std::string_view option, std::string_view source = "--ads");
    // What would be wrong with that option, logging nothing: empty when it can be used,
    // otherwise "unknown key ..." or "bad value ... (what it must be)". The command line refuses
    // such an option before the run starts.
    static std::string CheckOption(std::string_view option);
    // Every member of one JSON object; a text that is not one is a warning and changes nothing.
    void ApplyJson(std::string_view text, std::string_view source);
    // The file's settings over the defaults; a missing file gives the defaults silently.
    static AdSettings LoadFile(const std::string& path);
};

}  // namespace engine::ads

/*
 * Turns text into ad settings through one table, kKeys, which pairs each key with a description
 * for warnings and a setter. Options are split at their first equals sign, and JSON values are
 * first flattened to the same kind of text, so both routes end in SetKey and obey the same limits.
 * SetKey reports a problem as a string, with an empty one meaning success; Set logs that string,
 * while CheckOption only returns it. Loading a file starts from the defaults and overrides just
 * the keys whose values are accepted.
 */
#include "engine/packages/ads_sdk/ad_settings.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/services/json_text.h"

namespace engine::ads {
namespace {

// The number must use up the whole text, so "1.5s" is refused because parsing stops at the s.
// from_chars ignores the locale and accepts no leading space or plus sign. It does read "inf" and
// "nan", which is why the finite check is needed. On failure out keeps its old value.
bool ParseNumber(std::string_view text, double& out) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// Parses into a local first, so a negative number is refused before out is touched.
bool ParseSeconds(std::string_view text, double& out) {
    double value = 0.0;
    if (!ParseNumber(text, value) || value < 0.0) return false;
    out = value;
    return true;
}

// Takes decimal, or hexadecimal after 0x: "0x1F" gives 31. A minus sign, a fraction or a value
// beyond 64 bits is refused, and out is then left alone.
bool ParseSeed(std::string_view text, std::uint64_t& out) {
    int base = 10;
    // A bare "0x" is too short for this branch; it is read as decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    out = value;
    return true;
}

// Strips spaces and tabs only; the result is a view into the caller's text and must not outlive
// it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

struct Key {
    const char* name;
    const char* expected;  // for the warning
    // A plain function pointer, so the setters in the table cannot capture anything. It returns
    // false when the text is unusable.
    bool (*set)(AdSettings&, std::string_view);
};

const Key kKeys[] = {
    {"seed", "an unsigned integer",
     [](AdSettings& s, std::string_view v) { return ParseSeed(v, s.seed); }},
    {"init_delay", "seconds, 0 or more",
     [](AdSettings& s, std::string_view v) { return ParseSeconds(v, s.initDelay); }},
    {"load_delay", "seconds, 0 or more",
     [](AdSettings& s, std::string_view v) { return ParseSeconds(v, s.loadDelay); }},
    {"fill_rate", "a number from 0 to 1",
     [](AdSettings& s, std::string_view v) {
         double rate = 0.0;
         // Both ends are allowed. NaN, which would slip past these comparisons, has already been
         // refused by ParseNumber.
         if (!ParseNumber(v, rate) || rate < 0.0 || rate > 1.0) return false;
         s.fillRate = rate;
         return true;
     }},
    {"failure_reasons", "one or more comma-separated reasons",
     [](AdSettings& s, std::string_view v) {
         std::vector<std::string> reasons;
         // Takes one comma-separated part per pass and skips blank ones: "A, ,B," gives A and B.
         // Without a comma, substr takes the rest and v becomes empty, which ends the loop.
         while (!v.empty()) {
             const auto comma = v.find(',');
             const auto part = Trim(v.substr(0, comma));
             if (!part.empty()) reasons.emplace_back(part);
             v = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 1);
         }
         // A value with nothing but commas and blanks is refused, so this setter never stores an
         // empty list.
         if (reasons.empty()) return false;
         s.failureReasons = std::move(reasons);
         return true;
     }},
    {"interstitial_seconds", "seconds, 0 or more",
     [](AdSettings& s, std::string_view v) { return ParseSeconds(v, s.interstitialSeconds); }},
    {"rewarded_seconds", "seconds, 0 or more",
     [](AdSettings& s, std::string_view v) { return ParseSeconds(v, s.rewardedSeconds); }},
    {"expire_seconds", "seconds, 0 or more",
     [](AdSettings& s, std::string_view v) { return ParseSeconds(v, s.expireSeconds); }},
    {"reward_label", "a text",
     [](AdSettings& s, std::string_view v) {
         s.rewardLabel = std::string(v);
         return true;
     }},
    {"reward_amount", "a number",
     [](AdSettings& s, std::string_view v) { return ParseNumber(v, s.rewardAmount); }},
    {"gdpr_applies", "yes, no or unknown",
     [](AdSettings& s, std::string_view v) {
         // The true and false spellings let a JSON boolean work here, since JsonToText writes it
         // as that word.
         if (v == "yes" || v == "true") {
             s.gdprApplies = GdprApplies::Yes;
         } else if (v == "no" || v == "false") {
             s.gdprApplies = GdprApplies::No;
         } else if (v == "unknown") {
             s.gdprApplies = GdprApplies::NotYetDetermined;
         } else {
             return false;
         }
         return true;
     }},
    {"consent_status", "unknown, denied or granted (0, 1 or 2)",
     [](AdSettings& s, std::string_view v) {
         // The digits let a JSON number such as 2 select a status as well as its word does.
         if (v == "unknown" || v == "0") {
             s.consentStatus = ConsentStatus::Unknown;
         } else if (v == "denied" || v == "1") {
             s.consentStatus = ConsentStatus::Denied;
         } else if (v == "granted" || v == "2") {
             s.consentStatus = ConsentStatus::Granted;
         } else {
             return false;
         }
         return true;
     }},
    {"consent_answer", "grant or deny",
     [](AdSettings& s, std::string_view v) {
         if (v != "grant" && v != "deny") return false;
         s.consentAnswerGrants = v == "grant";
         return true;
     }},
    {"consent_seconds", "seconds, 0 or more",
     [](AdSettings& s, std::string_view v) { return ParseSeconds(v, s.consentSeconds); }},
};

void Warn(std::string_view source, const std::string& what) {
    Log::Warning("AdSDK settings: " + std::string(source) + ": " + what);
}

// JSON values arrive as the same text a `key=value` option would carry, so both go through one
// parser; a list becomes its comma-separated elements.
bool JsonToText(const nlohmann::json& value, std::string& out) {
    if (value.is_string()) {
        // Takes the string's contents; dump() would put quotes around them.
        out = value.get<std::string>();
        return true;
    }
    if (value.is_number() || value.is_boolean()) {
        out = value.dump();
        return true;
    }
    if (value.is_array()) {
        out.clear();
        for (const auto& element : value) {
            std::string part;
            // Refusing an inner array before the recursive call keeps the recursion one level
            // deep. An object or null element fails inside that call. One bad element rejects the
            // whole list, and out may then hold a partial text that the caller must not use.
            if (element.is_array() || !JsonToText(element, part)) return false;
            // Elements are joined without escaping, so ["A,B"] and ["A","B"] become the same text
            // and later split into the same two reasons.
            if (!out.empty()) out += ",";
            out += part;
        }
        return true;
    }
    return false;
}

// Sets the key on `settings`, or says what is wrong and leaves them as they were.
std::string SetKey(AdSettings& settings, std::string_view key, std::string_view value) {
    for (const Key& k : kKeys) {
        if (key != k.name) continue;
        // The setter works on a copy that replaces the settings only on success, so a refused
        // value cannot leave them half changed.
        AdSettings changed = settings;
        if (!k.set(changed, value))
            return "bad value \"" + std::string(value) + "\" for key \"" + std::string(key) +
                   "\" (" + k.expected + ")";
        settings = std::move(changed);
        return "";
    }
    return "unknown key \"" + std::string(key) + "\"";
}

}  // namespace

bool AdSettings::Set(std::string_view key, std::string_view value, std::string_view source) {
    const std::string error = SetKey(*this, key, value);
    if (!error.empty()) Warn(source, error + ", ignored");
    return error.empty();
}

std::string AdSettings::CheckOption(std::string_view option) {
    // Only the first equals sign separates, so "reward_label=a=b" sets the label to "a=b".
    const auto equals = option.find('=');
    if (equals == std::string_view::npos)
        return std::string("\"").append(option).append("\" is not key=value");
    // The setters look at nothing but the new value, so trying the option on default settings
    // gives the same verdict as on the real ones.
    AdSettings scratch;
    return SetKey(scratch, Trim(option.substr(0, equals)), Trim(option.substr(equals + 1)));
}

bool AdSettings::ApplyOption(std::string_view option, std::string_view source) {
    const auto equals = option.find('=');
    if (equals == std::string_view::npos) {
        Warn(source, std::string("\"").append(option).append("\" is not key=value, ignored"));
        return false;
    }
    return Set(Trim(option.substr(0, equals)), Trim(option.substr(equals + 1)), source);
}

void AdSettings::ApplyJson(std::string_view text, std::string_view source) {
    // The whole text is the document: the data files all read the same way.
    const auto json = engine::JsonText::Parse(text);
    if (json.is_discarded() || !json.is_object()) {
        Warn(source, "not a JSON object, settings left as they were");
        return;
    }
    // Members are applied one by one: a bad value or unknown key costs a warning, and the others
    // still take effect.
    for (const auto& [key, value] : json.items()) {
        std::string textValue;
        if (!JsonToText(value, textValue)) {
            // Named by its type, not written out: a list or object may be nested too deeply
            // to write out in full.
            const std::string shown = value.is_structured()
                                          ? std::string("(a JSON ") + value.type_name() + ")"
                                          : value.dump();
            Warn(source, "bad value " + shown + " for key \"" + key + "\", ignored");
            continue;
        }
        Set(key, textValue, source);
    }
}

AdSettings AdSettings::LoadFile(const std::string& path) {
    AdSettings settings;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as missing and
    // also gives the defaults without a warning.
    if (!std::filesystem::exists(path, ec)) return settings;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Warn(path, "could not be read, using the defaults");
        return settings;
    }
    std::ostringstream text;
    text << file.rdbuf();
    settings.ApplyJson(text.str(), path);
    return settings;
}

}  // namespace engine::ads

// The content files' own JSON reader against nlohmann-json, which the data files go through:
// both take the same texts and read the same values from them (the same types, numbers to the
// bit, members in the file's order with a repeated name keeping its first place and its last
// value). Where they may differ on purpose: the content reader refuses nesting beyond its depth
// limit. With comments allowed it must still never crash.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/json_value.h"
#include "engine/services/json_text.h"

namespace {

using Ordered = nlohmann::ordered_json;
using Type = engine::JsonValue::Type;

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameInteger(const engine::JsonValue& ours, const Ordered& theirs) {
    const bool oursNegative = ours.type() == Type::Integer && ours.get<std::int64_t>() < 0;
    const bool theirsNegative = !theirs.is_number_unsigned() && theirs.get<std::int64_t>() < 0;
    if (oursNegative != theirsNegative) return false;
    return oursNegative ? ours.get<std::int64_t>() == theirs.get<std::int64_t>()
                        : ours.get<std::uint64_t>() == theirs.get<std::uint64_t>();
}

// Where the two differ first, as a path; empty when they agree.
std::string Differs(const engine::JsonValue& ours, const Ordered& theirs, const std::string& at) {
    auto here = [&](const char* what) {
        return (at.empty() ? std::string("the root") : at) + ": " + what;
    };
    switch (ours.type()) {
        case Type::Null:
            return theirs.is_null() ? "" : here("null against another type");
        case Type::Boolean:
            return theirs.is_boolean() && theirs.get<bool>() == ours.get<bool>()
                       ? ""
                       : here("booleans differ");
        // Integers agree by value: "-0" is unsigned to the content reader and signed to
        // nlohmann, which makes no difference to any field that reads it.
        case Type::Unsigned:
        case Type::Integer:
            return theirs.is_number_integer() && SameInteger(ours, theirs)
                       ? ""
                       : here("integers differ");
        case Type::Float:
            return theirs.is_number_float() && SameBits(theirs.get<double>(), ours.get<double>())
                       ? ""
                       : here("floats differ");
        case Type::String:
            return theirs.is_string() && theirs.get_ref<const std::string&>() == ours.str()
                       ? ""
                       : here("texts differ");
        case Type::Array: {
            if (!theirs.is_array() || theirs.size() != ours.size()) return here("arrays differ");
            for (std::size_t i = 0; i < ours.size(); ++i) {
                std::string d = Differs(ours[i], theirs[i], at + "[" + std::to_string(i) + "]");
                if (!d.empty()) return d;
            }
            return "";
        }
        case Type::Object: {
            if (!theirs.is_object() || theirs.size() != ours.size()) return here("objects differ");
            auto it = theirs.begin();
            for (const auto& member : ours.items()) {
                if (it.key() != member.key()) return here("members differ in name or order");
                std::string d = Differs(member.value(), it.value(), at + "." + it.key());
                if (!d.empty()) return d;
                ++it;
            }
            return "";
        }
    }
    return here("unknown type");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::JsonDocument ours;
    std::string error;
    const bool oursTook = engine::JsonDocument::Parse(text, ours, error, /*comments=*/false);

    const nlohmann::json theirs = engine::JsonText::Parse(text);
    const bool theirsTook = !theirs.is_discarded();
    if (!oursTook && error.find("nesting deeper than") != std::string::npos) return 0;
    if (oursTook != theirsTook) {
        std::fprintf(stderr, "the content reader %s what nlohmann %s (%s)\n",
                     oursTook ? "takes" : "refuses", theirsTook ? "takes" : "refuses",
                     error.c_str());
        std::abort();
    }
    if (oursTook) {
        const Ordered ordered = Ordered::parse(text.begin(), text.end(), nullptr, false);
        const std::string difference = Differs(ours.root(), ordered, "");
        if (!difference.empty()) {
            std::fprintf(stderr, "the content reader and nlohmann read different values: %s\n",
                         difference.c_str());
            std::abort();
        }
    }
    engine::JsonDocument withComments;
    (void)engine::JsonDocument::Parse(text, withComments, error, /*comments=*/true);
    return 0;
}

/*
 * Both overloads share one helper that turns malformed text into a discarded value; the
 * depth-limited one adds a callback that filters values during parsing.
 */
#include "engine/services/json_text.h"

#include <nlohmann/json.hpp>

namespace engine::JsonText {

namespace {

nlohmann::json ParseWhole(std::string_view text,
                          const nlohmann::json::parser_callback_t& callback) {
    if (text.find('\0') != std::string_view::npos)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
}

}  // namespace

nlohmann::json Parse(std::string_view text) {
    return ParseWhole(text, nullptr);
}

nlohmann::json Parse(std::string_view text, int maxDepth, bool& tooDeep) {
    tooDeep = false;
    return ParseWhole(
        text, [&tooDeep, maxDepth](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            // The outermost value has depth 0, so with maxDepth 1 the 5 in [[5]], at depth 2, sets
            // the flag; it stays set, rejecting everything after.
            tooDeep = tooDeep || depth > maxDepth;
            return !tooDeep;
        });
}

}  // namespace engine::JsonText

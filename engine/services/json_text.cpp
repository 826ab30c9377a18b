/*
 * Turns text into a JSON document, giving the same discarded value for a NUL byte as for a parse
 * error.
 */
#include "engine/services/json_text.h"

namespace engine::JsonText {

nlohmann::json Parse(std::string_view text, const nlohmann::json::parser_callback_t& callback) {
    if (text.find('\0') != std::string_view::npos)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
}

}  // namespace engine::JsonText

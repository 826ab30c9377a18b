#pragma once
// The one way the game's data files (the saves, the preferences, the ad settings) are parsed:
// the whole text is the document. The JSON parser stops at a NUL byte as if the text ended
// there, so a record followed by a NUL and anything at all would pass; JSON allows no NUL
// anywhere (not even inside a string), so a text holding one is refused outright.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace engine::JsonText {

// The parsed document, or a discarded value (is_discarded()) when the text is not exactly one
// JSON document. Never throws.
nlohmann::json Parse(std::string_view text);

// The same, but once the text nests deeper than `maxDepth` levels the parser keeps nothing more
// and `tooDeep` is set; what it returns then is not the document and is not to be used.
nlohmann::json Parse(std::string_view text, int maxDepth, bool& tooDeep);

}  // namespace engine::JsonText

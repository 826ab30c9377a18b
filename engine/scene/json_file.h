#pragma once
// Reading a content file as JSON, for the scene layer's loaders.

#include <string>

#include "engine/core/json_value.h"

namespace engine::detail {

// False when the file cannot be read (error left empty when there is no file at all) or does
// not parse (error: "<label>: line 3, column 7: ..."). Comments are allowed in content files.
bool ReadJsonFile(const std::string& path, const std::string& label, JsonDocument& out,
                  std::string& error);
bool ParseJsonText(const std::string& text, const std::string& label, JsonDocument& out,
                   std::string& error);
bool ReadTextFile(const std::string& path, std::string& out, std::string& error);

}  // namespace engine::detail

/*
 * Loads content files in two steps, text and then JSON, which ReadJsonFile chains, stopping at the
 * first failure. Nothing is logged here: failures come back as false, and the caller decides
 * whether a missing file matters.
 */
#include "engine/scene/json_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine::detail {

bool ReadTextFile(const std::string& path, std::string& out, std::string& error) {
    error.clear();
    std::error_code ec;
    // Whatever is not a regular file, a directory included, counts as absent and leaves the error
    // empty.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on text, not on in, so it still succeeds with an empty
    // string.
    if (in.bad()) {
        error = path + ": read failed";
        return false;
    }
    out = std::move(text).str();
    return true;
}

bool ParseJsonText(const std::string& text, const std::string& label, JsonDocument& out,
                   std::string& error) {
    std::string what;
    if (JsonDocument::Parse(text, out, what, /*comments=*/true)) return true;
    error = label + ": " + what;
    return false;
}

bool ReadJsonFile(const std::string& path, const std::string& label, JsonDocument& out,
                  std::string& error) {
    std::string text;
    if (!ReadTextFile(path, text, error)) return false;
    return ParseJsonText(text, label, out, error);
}

}  // namespace engine::detail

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
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = path + ": read failed";
        return false;
    }
    out = std::move(text).str();
    return true;
}

bool ParseJsonText(const std::string& text, const std::string& label, nlohmann::json& out,
                   std::string& error) {
    try {
        out = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." reads
        // better without the library's tag.
        std::string what = e.what();
        if (auto close = what.find("] ");
            what.rfind("[json.", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        error = label + ": " + what;
        return false;
    }
}

bool ReadJsonFile(const std::string& path, const std::string& label, nlohmann::json& out,
                  std::string& error) {
    std::string text;
    if (!ReadTextFile(path, text, error)) return false;
    return ParseJsonText(text, label, out, error);
}

}  // namespace engine::detail

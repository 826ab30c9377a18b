#include "engine/scene/json_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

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
    // Straight into the string, in blocks, with room for the size the file had when asked (it
    // may still change while it is read: whatever is there is read).
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    out.clear();
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec)
        out.reserve(static_cast<std::size_t>(size) + kBlock);
    for (;;) {
        const std::size_t at = out.size();
        out.resize(at + kBlock);
        in.read(out.data() + at, static_cast<std::streamsize>(kBlock));
        out.resize(at + static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    if (in.bad()) {
        out.clear();
        error = path + ": read failed";
        return false;
    }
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

#pragma once
// Writes an 8-bit RGBA image as a PNG file (the --screenshot of `triform play`).

#include <cstdint>
#include <string>
#include <vector>

namespace app::window {

// `rgba` holds width x height pixels, four bytes each, rows from the top. An empty string on
// success, otherwise what went wrong.
std::string WritePng(const std::string& path, int width, int height,
                     const std::vector<std::uint8_t>& rgba);

}  // namespace app::window

#pragma once
// PNG pictures for textures and sprites, decoded through libpng into 8-bit RGBA.
//
// A content file is written by hand or by a tool we do not control, so the reader trusts
// nothing in it: the size in the header is checked against the limits below before a byte is
// allocated, and a file that is cut short, has a bad checksum or does not decode is refused
// with the reason. Nothing here throws.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct PngImage {
    // At most this many pixels along either side, and at most this many bytes decoded.
    static constexpr int kMaxSide = 4096;
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width x height x 4 bytes, rows from the top

    // The pixel at (x, y), y counted from the top; x and y must be inside the picture.
    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
};

// Decodes a whole PNG file held in memory. nullptr, and in `error` what is wrong (without a
// file name), when it is not a PNG, is broken or is larger than the limits.
std::shared_ptr<const PngImage> DecodePng(std::span<const std::uint8_t> bytes, std::string& error);

// Reads and decodes the file at `path` (at most the largest compressed size a picture within
// the limits could need). nullptr and the reason in `error` when it cannot. The file is read
// every time; a picture decoded from the same bytes of the same file before in this process is
// handed back again instead of being decoded anew.
std::shared_ptr<const PngImage> ReadPngFile(const std::string& path, std::string& error);

}  // namespace engine

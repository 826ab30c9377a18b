// A texture or sprite file as a modder may ship it: any bytes at all. The reader either refuses
// it with a reason or gives a picture within the limits whose pixels are all there; it never
// allocates more than the limit for what a header claims.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/scene/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto image = engine::DecodePng(std::span<const std::uint8_t>(data, size), error);
    if (!image) {
        if (error.empty()) {
            std::fprintf(stderr, "a refused picture without a reason\n");
            std::abort();
        }
        return 0;
    }
    const auto& p = *image;
    if (p.width < 1 || p.height < 1 || p.width > engine::PngImage::kMaxSide ||
        p.height > engine::PngImage::kMaxSide ||
        p.rgba.size() !=
            static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4 ||
        p.rgba.size() > engine::PngImage::kMaxBytes) {
        std::fprintf(stderr, "a %dx%d picture with %zu bytes\n", p.width, p.height, p.rgba.size());
        std::abort();
    }
    // Every pixel is readable (the sanitiser sees a short buffer).
    unsigned sum = 0;
    for (std::uint8_t b : p.rgba) sum += b;
    return static_cast<int>(sum & 0u);
}

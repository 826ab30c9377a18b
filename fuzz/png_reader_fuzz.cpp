// A texture or sprite file as a modder may ship it: any bytes at all. The reader either refuses
// it with a reason or gives a picture within the limits whose pixels are all there; it never
// allocates more than the limit for what a header claims.
//
// libpng is the system's and not instrumented, so the fuzzer cannot see which of its paths an
// input takes. Two things stand in for that: each input is tried as it is and again with every
// chunk's checksum made right (so a changed chunk reaches the decoder instead of the checksum
// test), and what libpng said (its reason, or the kind of picture it decoded) is fed back as a
// feature of its own through libFuzzer's extra counters.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/png_image.h"

namespace {

constexpr std::size_t kFeatures = 1 << 14;
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t gFeatures[kFeatures];

void Feature(std::string_view what, std::uint32_t salt) {
    std::uint32_t h = 2166136261u ^ salt;
    for (char c : what) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    ++gFeatures[h % kFeatures];
}

// The same bytes with the signature in front and each chunk's checksum computed afresh.
std::vector<std::uint8_t> WithGoodChecksums(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> out(kSignature, kSignature + 8);
    std::size_t at = size >= 8 && std::memcmp(data, kSignature, 8) == 0 ? 8 : 0;
    out.insert(out.end(), data + at, data + size);
    for (std::size_t c = 8; c + 12 <= out.size();) {
        const std::uint32_t length =
            (std::uint32_t{out[c]} << 24) | (out[c + 1] << 16) | (out[c + 2] << 8) | out[c + 3];
        if (length > out.size() - c - 12) break;
        const uLong crc = crc32(0, &out[c + 4], static_cast<uInt>(length + 4));
        const std::size_t end = c + 8 + length;
        out[end] = static_cast<std::uint8_t>(crc >> 24);
        out[end + 1] = static_cast<std::uint8_t>(crc >> 16);
        out[end + 2] = static_cast<std::uint8_t>(crc >> 8);
        out[end + 3] = static_cast<std::uint8_t>(crc);
        c = end + 4;
    }
    return out;
}

void Check(std::span<const std::uint8_t> bytes, std::uint32_t salt) {
    std::string error;
    auto image = engine::DecodePng(bytes, error);
    if (!image) {
        if (error.empty()) {
            std::fprintf(stderr, "a refused picture without a reason\n");
            std::abort();
        }
        // libpng's own words, after the chunk it names ("IDAT: CRC error"): chunk names and
        // numbers (sizes) would make each a feature of its own.
        const std::size_t colon = error.rfind(": ");
        std::string words;
        for (char c : error.substr(colon == std::string::npos ? 0 : colon + 2))
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ') words += c;
        Feature(words, salt);
        return;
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
    // Every pixel is readable (the sanitiser sees a short buffer). A few classes of picture
    // (odd sizes, see-through corners) count as features, not every size.
    volatile unsigned sum = 0;
    for (std::uint8_t b : p.rgba) sum = sum + b;
    Feature("decoded " + std::to_string(p.width % 4) + "x" + std::to_string(p.height % 4) + " a" +
                std::to_string(p.rgba[3] >> 6),
            salt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(std::span<const std::uint8_t>(data, size), 0);
    const std::vector<std::uint8_t> fixed = WithGoodChecksums(data, size);
    Check(fixed, 1);
    return 0;
}

#include "engine/scene/png_image.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string_view>

namespace engine {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The largest file a picture within the limits could come in: every byte stored without
// compression, a filter byte a row, and generous room for chunks beside the picture.
constexpr std::uintmax_t kMaxFileBytes = PngImage::kMaxBytes + (std::uintmax_t{16} << 20);

// libpng's message, or a plain one when it gave none.
std::string Reason(const png_image& image, const char* fallback) {
    const std::string_view message(image.message, strnlen(image.message, sizeof image.message));
    return message.empty() ? fallback : std::string(message);
}

// Pictures decoded in this process, by file: a run that loads the same levels again (the
// autoplay bench, a test after another) reads each file but decodes it only while its bytes are
// new. Only pictures that decoded are kept; a broken file is decoded (and refused) every time.
struct DecodedFile {
    std::vector<std::uint8_t> bytes;
    std::shared_ptr<const PngImage> image;
};
struct DecodedFiles {
    std::mutex mutex;
    std::map<std::string, DecodedFile, std::less<>> files;
};
DecodedFiles& Decoded() {
    static DecodedFiles decoded;
    return decoded;
}

}  // namespace

std::shared_ptr<const PngImage> DecodePng(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < sizeof kSignature ||
        std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
        error = "not a PNG file";
        return nullptr;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = "unreadable PNG header: " + Reason(image, "libpng refused it");
        return nullptr;
    }
    // From here on the header's size is known; refuse absurd ones before allocating anything.
    if (image.width == 0 || image.height == 0 || image.width > PngImage::kMaxSide ||
        image.height > PngImage::kMaxSide) {
        error = std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels is outside the limit of 1.." + std::to_string(PngImage::kMaxSide) +
                " on each side";
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    const std::size_t size = PNG_IMAGE_SIZE(image);
    if (size > PngImage::kMaxBytes) {
        error = "decodes to " + std::to_string(size) + " bytes, more than the limit of " +
                std::to_string(PngImage::kMaxBytes);
        png_image_free(&image);
        return nullptr;
    }
    auto out = std::make_shared<PngImage>();
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.resize(size);
    // Fails (and frees the reader) on data cut short, a bad checksum or a broken stream.
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        error = "broken PNG data: " + Reason(image, "libpng could not decode it");
        return nullptr;
    }
    png_image_free(&image);
    return out;
}

std::shared_ptr<const PngImage> ReadPngFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const std::uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        error = "no such file";
        return nullptr;
    }
    if (length > kMaxFileBytes) {
        error = "the file holds " + std::to_string(length) + " bytes, more than the limit of " +
                std::to_string(kMaxFileBytes);
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        error = "the file could not be read";
        return nullptr;
    }
    DecodedFiles& decoded = Decoded();
    {
        std::lock_guard lock(decoded.mutex);
        if (auto it = decoded.files.find(path);
            it != decoded.files.end() && it->second.bytes == bytes)
            return it->second.image;
    }
    auto image = DecodePng(bytes, error);
    if (image) {
        std::lock_guard lock(decoded.mutex);
        decoded.files[path] = {std::move(bytes), image};
    }
    return image;
}

}  // namespace engine

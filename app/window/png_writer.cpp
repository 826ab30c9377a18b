#include "app/window/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace app::window {
namespace {

// libpng reports errors by longjmp into WriteImage; the file and the structs are plain
// handles, closed by hand afterwards.
struct PngError {
    char message[256] = {};
};

void OnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Nothing here lives across the setjmp, so the longjmp of an error can skip nothing.
bool WriteImage(png_structp png, png_infop info, std::FILE* file, int width, int height,
                png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string WritePng(const std::string& path, int width, int height,
                     const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return "the image has no pixels or the wrong number of them";
    // Written beside the target and renamed over it, so a failed write leaves no half a file.
    const std::string temp = path + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return temp + ": " + std::strerror(errno);

    PngError error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * width * 4);
    const bool ok = png && info && WriteImage(png, info, file, width, height, rows.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (!ok || !flushed || !closed) {
        std::filesystem::remove(temp, ec);
        return path + ": " + (error.message[0] ? error.message : "could not write the image");
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return path + ": " + ec.message();
    }
    return {};
}

}  // namespace app::window

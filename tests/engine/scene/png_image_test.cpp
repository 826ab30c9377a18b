#include "engine/scene/png_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/scene/asset.h"
#include "engine/scene/content_paths.h"

using namespace engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A small picture written by libpng itself: w x h RGBA pixels, each a function of its place.
Bytes MakePng(int w, int h, std::uint32_t format = PNG_FORMAT_RGBA) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = format;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// Offset of the first chunk of `type` (its length field), or 0.
std::size_t FindChunk(const Bytes& png, const char* type) {
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length =
            (std::uint32_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
        at += 12 + length;
    }
    return 0;
}

void PutU32(Bytes& png, std::size_t at, std::uint32_t v) {
    png[at] = static_cast<std::uint8_t>(v >> 24);
    png[at + 1] = static_cast<std::uint8_t>(v >> 16);
    png[at + 2] = static_cast<std::uint8_t>(v >> 8);
    png[at + 3] = static_cast<std::uint8_t>(v);
}

// The picture with another size in its header, its checksum made right again: only the size
// can be refused.
Bytes WithSize(Bytes png, std::uint32_t w, std::uint32_t h) {
    const std::size_t ihdr = FindChunk(png, "IHDR");
    PutU32(png, ihdr + 8, w);
    PutU32(png, ihdr + 12, h);
    PutU32(png, ihdr + 8 + 13, static_cast<std::uint32_t>(crc32(0, &png[ihdr + 4], 4 + 13)));
    return png;
}

// One bit of a chunk's data flipped. A byte past the end is a mistake of the test, and at()
// says so instead of writing there.
Bytes Flipped(Bytes png, const char* chunk, std::size_t intoData) {
    png.at(FindChunk(png, chunk) + 8 + intoData) ^= 0x40;
    return png;
}

Bytes Cut(Bytes png, std::size_t keep) {
    png.resize(keep);
    return png;
}

TEST(PngReader, DecodesToRgbaRowsFromTheTop) {
    std::string error;
    auto image = DecodePng(MakePng(5, 3), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 3);
    ASSERT_EQ(image->rgba.size(), 5u * 3 * 4);
    // Pixel (4, 2) is the last: bytes 56..59 of the source.
    EXPECT_EQ(image->At(4, 2)[0], static_cast<std::uint8_t>(56 * 7));
    EXPECT_EQ(image->At(4, 2)[3], static_cast<std::uint8_t>(59 * 7));

    // Grey pictures come out as RGBA too, opaque.
    auto grey = DecodePng(MakePng(4, 4, PNG_FORMAT_GRAY), error);
    ASSERT_TRUE(grey) << error;
    EXPECT_EQ(grey->At(1, 0)[0], grey->At(1, 0)[2]);
    EXPECT_EQ(grey->At(1, 0)[3], 255);
}

// Every way a file can be wrong is refused with its reason, and nothing is allocated for a
// header that asks for more than the limits.
TEST(PngReader, RefusesBrokenFilesWithTheirReason) {
    const Bytes good = MakePng(64, 64);
    const std::size_t idat = FindChunk(good, "IDAT");
    const struct {
        const char* what;
        Bytes bytes;
        const char* error;  // the start of the reason
    } cases[] = {
        {"empty", {}, "not a PNG file"},
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a PNG file"},
        {"the signature only", Cut(good, 8), "unreadable PNG header"},
        {"cut inside the header", Cut(good, 20), "unreadable PNG header"},
        {"cut inside the pixels", Cut(good, idat + 30), "broken PNG data"},
        {"bad checksum on the header", Flipped(good, "IHDR", 1), "unreadable PNG header"},
        {"bad checksum on the pixels", Flipped(good, "IDAT", 5), "broken PNG data"},
        {"zero wide", WithSize(good, 0, 64), "unreadable PNG header"},
        {"absurd size", WithSize(good, 100000, 100000), "100000x100000 pixels is outside"},
        {"one pixel too wide", WithSize(good, 4097, 1), "4097x1 pixels is outside"},
        {"largest allowed size, no data for it", WithSize(good, 4096, 4096), "broken PNG data"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodePng(c.bytes, error)) << c.what;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    }
}

class PictureCache : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "content/assets");
        std::filesystem::create_directories(dir / "content/textures");
        const Bytes png = MakePng(8, 8);
        Write("content/textures/Grass.png", png);
        Write("content/textures/Cut.png", Cut(png, png.size() / 2));
        Write("secret.png", png);
        ContentPaths::SetAssetsDirectory((dir / "content/assets").string());
    }
    void Write(const char* name, const Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override {
        ContentPaths::Reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                ("triform_png_cache-" + std::to_string(getpid()));
    Engine engine;
};

// A file named twice is read once and shared; a file that failed keeps its reason; nothing
// outside the content folder is opened.
TEST_F(PictureCache, SharesDecodedFilesAndKeepsToTheContentFolder) {
    auto& assets = AssetDatabase::Get();
    std::string error;
    auto first = assets.LoadPicture("../textures/Grass.png", error);
    ASSERT_TRUE(first) << error;
    std::filesystem::remove(dir / "content/textures/Grass.png");
    EXPECT_EQ(assets.LoadPicture("../textures/Grass.png", error), first);

    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"../textures/Cut.png", "PNG file '../textures/Cut.png': broken PNG data"},
        {"../textures/None.png", "no PNG file '../textures/None.png' in "},
        {"../../secret.png", "PNG file '../../secret.png' is outside the content folder"},
        {"../textures/../../secret.png",
         "PNG file '../textures/../../secret.png' is outside the content folder"},
        {"../textures", "no PNG file '../textures' in "},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) {
            error.clear();
            EXPECT_FALSE(assets.LoadPicture(c.path, error)) << c.path;
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.path << ": " << error;
        }
}

// The process keeps what it decoded, but only for the bytes it decoded: a file that changed
// since, broken or not, is read for what it holds now.
TEST_F(PictureCache, AFileIsDecodedAgainOnceItsBytesChange) {
    const std::string grass = (dir / "content/textures/Grass.png").string();
    std::string error;
    auto first = ReadPngFile(grass, error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(ReadPngFile(grass, error), first);

    const Bytes png = MakePng(8, 8);
    Write("content/textures/Grass.png", Flipped(png, "IDAT", 4));
    EXPECT_FALSE(ReadPngFile(grass, error));
    EXPECT_EQ(error.rfind("broken PNG data", 0), 0u) << error;

    Write("content/textures/Grass.png", MakePng(4, 2));
    auto changed = ReadPngFile(grass, error);
    ASSERT_TRUE(changed) << error;
    EXPECT_EQ(changed->width, 4);
    EXPECT_EQ(changed->height, 2);
}

TEST(PngReader, ReadsFilesAndSaysWhenThereIsNone) {
    std::string error;
    EXPECT_FALSE(ReadPngFile("/no/such/picture.png", error));
    EXPECT_EQ(error, "no such file");
    EXPECT_FALSE(ReadPngFile(testing::TempDir(), error));  // a folder
    EXPECT_EQ(error, "no such file");
}

}  // namespace

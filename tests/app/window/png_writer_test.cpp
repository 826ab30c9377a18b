/*
 * Round-trips a small image through WritePng and libpng's own reader, then checks that writes
 * which must fail return a message and leave nothing behind. An empty string from WritePng means
 * success. Each test works in a folder that the fixture empties before and removes after.
 */
#include "app/window/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

using namespace app::window;

namespace {

namespace fs = std::filesystem;
using app::window::WritePng;

// The file's pixels as RGBA rows from the top, read back through libpng's simple API.
std::vector<std::uint8_t> ReadPng(const std::string& path, int& width, int& height) {
    png_image image{};
    // libpng refuses the read unless the version is set first.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    // The size depends on the format set above: 3 x 2 in RGBA gives 24 bytes.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

class PngWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name in the path keeps tests of this fixture apart when they run in parallel.
        dir = fs::temp_directory_path() /
              ("triform_png_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PngWriterTest, WritesThePixelsTopRowFirst) {
    // 3 x 2: red, green, blue over white, black, half-transparent grey.
    const std::vector<std::uint8_t> rgba = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                            255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 128};
    const std::string path = (dir / "shot.png").string();
    ASSERT_EQ(WritePng(path, 3, 2, rgba), "");
    int w = 0, h = 0;
    // This call also fills w and h, which stay 0 if reading fails.
    EXPECT_EQ(ReadPng(path, w, h), rgba);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(PngWriterTest, FailuresSayWhyAndLeaveNoFile) {
    const std::vector<std::uint8_t> one = {1, 2, 3, 4};
    const std::string missing = (dir / "no" / "such" / "shot.png").string();
    EXPECT_NE(WritePng(missing, 1, 1, one).find("no/such"), std::string::npos);
    const std::string path = (dir / "shot.png").string();
    // 2 x 1 needs 8 bytes; `one` holds 4.
    EXPECT_NE(WritePng(path, 2, 1, one), "");  // too few pixels
    EXPECT_NE(WritePng(path, 0, 0, {}), "");
    EXPECT_FALSE(fs::exists(path));
    // Also catches a leftover temporary file or a created "no" folder.
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace

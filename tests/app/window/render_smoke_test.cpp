// The window drawn for real, off screen: `triform play` runs with SDL's offscreen driver (Mesa
// draws without a display) and its screenshots are looked at coarsely, never pixel by pixel.

#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // The mean colour of a cell of a grid of `n` x `n` over the image.
    std::array<double, 3> Cell(int n, int cx, int cy) const {
        std::array<double, 3> sum{};
        int count = 0;
        for (int y = cy * height / n; y < (cy + 1) * height / n; ++y)
            for (int x = cx * width / n; x < (cx + 1) * width / n; ++x, ++count)
                for (int c = 0; c < 3; ++c)
                    sum[static_cast<std::size_t>(c)] +=
                        rgba[static_cast<std::size_t>((y * width + x) * 4 + c)];
        for (double& s : sum) s /= count > 0 ? count : 1;
        return sum;
    }
};

Image ReadPng(const std::string& path) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return {};
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    return image;
}

class RenderSmoke : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir);
        // Off screen, with no display to find.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `triform play` and gives its exit code; its output goes to `log`.
    int Play(const std::string& args, std::string& log) {
        const std::string out = (dir / "out.txt").string();
        const std::string command = std::string("'") + TRIFORM_EXE + "' play --data-dir '" +
                                    (dir / "data").string() + "' " + args + " >'" + out + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        log = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Of this process alone: other builds may run the same test at the same time.
    fs::path dir = fs::path(testing::TempDir()) /
                   ("triform_render_smoke_" + std::to_string(static_cast<long>(getpid())));
};

// Each scene the game ships draws a picture: there is a window, the run ends well, the
// screenshot shows more than one flat colour, and no model fails to load.
TEST_F(RenderSmoke, EveryShippedSceneRenders) {
    std::vector<std::string> scenes;
    for (const auto& e : fs::directory_iterator(std::string(TRIFORM_CONTENT_DIR) + "/scenes"))
        if (e.path().extension() == ".json" && e.path().stem() != "index")
            scenes.push_back(e.path().stem().string());
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        const std::string shot = (dir / (scene + ".png")).string();
        std::string log;
        ASSERT_EQ(Play("--scene " + scene + " --max-time 1 --screenshot '" + shot + "'", log), 0)
            << log;
        EXPECT_EQ(log.find("running headless"), std::string::npos) << log;
        EXPECT_EQ(log.find("model file"), std::string::npos) << log;
        const Image image = ReadPng(shot);
        ASSERT_EQ(image.width, 1280);
        ASSERT_EQ(image.height, 720);
        std::set<std::array<double, 3>> cells;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) cells.insert(image.Cell(8, x, y));
        EXPECT_GT(cells.size(), 4u) << "a flat picture";
    }
}

// Driving the form forward changes what is seen where it stands: the bottom middle of the view.
// (The mean difference of its pixels, summed over the three channels.)
TEST_F(RenderSmoke, DrivingChangesTheViewOfTheForm) {
    std::ofstream(dir / "drive.txt") << "3 axis Vertical 1\n";
    const std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
    std::string log;
    ASSERT_EQ(Play("--scene GamePlay --max-time 3 --screenshot '" + before + "'", log), 0) << log;
    ASSERT_EQ(Play("--scene GamePlay --max-time 5 --input '" + (dir / "drive.txt").string() +
                       "' --screenshot '" + after + "'",
                   log),
              0)
        << log;
    const Image a = ReadPng(before), b = ReadPng(after);
    ASSERT_EQ(a.width, b.width);
    ASSERT_GT(a.width, 0);
    // Pixel by pixel: a finely textured ground looks the same on average wherever it is seen.
    double change = 0;
    int count = 0;
    for (int y = 3 * a.height / 8; y < a.height; ++y)
        for (int x = 2 * a.width / 8; x < 6 * a.width / 8; ++x, ++count)
            for (int c = 0; c < 3; ++c) {
                const std::size_t at = static_cast<std::size_t>((y * a.width + x) * 4 + c);
                change += std::abs(int(a.rgba[at]) - int(b.rgba[at]));
            }
    change /= count;
    EXPECT_GT(change, 4.0) << "the view did not change where the form is";  // 0.1 standing still
}

}  // namespace

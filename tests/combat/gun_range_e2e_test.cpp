// The built `triform` executable on a one-building range: the player brings the robot's gun
// out, fires, and the level's one task closes 2 s after the building's bar runs empty. What
// happened is read back from the JSON log and from snapshots taken every frame.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFps = 30;
constexpr double kFrame = 1.0 / kFps;
const std::string kBar = "Levels/Level1/Enemy Building/Health Bar/Frame/Fill";
const std::string kGun = "Robot/Gun Mount/Gatling Gun";

class GunRangeRun : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string dir = (fs::temp_directory_path() / "triform-combat-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        root_ = dir;
        // The range scene with the game's own templates and assets beside it.
        fs::create_directory_symlink(TRIFORM_FIXTURES_DIR "/combat/scenes", root_ / "scenes");
        fs::create_directory_symlink(TRIFORM_CONTENT_DIR "/templates", root_ / "templates");
        fs::create_directory_symlink(TRIFORM_CONTENT_DIR "/assets", root_ / "assets");
    }
    void TearDown() override { fs::remove_all(root_); }

    int Run(const std::string& script, double maxTime) {
        std::ofstream(root_ / "input.txt") << script;
        std::vector<std::string> args = {TRIFORM_EXE,
                                         "run",
                                         "--scenes",
                                         (root_ / "scenes").string(),
                                         "--scene",
                                         "GunRange",
                                         "--data-dir",
                                         (root_ / "data").string(),
                                         "--fps",
                                         std::to_string(kFps),
                                         "--max-time",
                                         std::to_string(maxTime),
                                         "--input",
                                         (root_ / "input.txt").string(),
                                         "--log-json",
                                         (root_ / "log.jsonl").string(),
                                         "--snapshot-file",
                                         (root_ / "snaps.jsonl").string(),
                                         "-q"};
        return app::test::RunProgram(args, root_ / "console.txt");
    }

    std::vector<nlohmann::json> Lines(const std::string& file) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(root_ / file);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    fs::path root_;
};

// A component's field from a snapshot's object entry, or null.
nlohmann::json Field(const nlohmann::json& object, const std::string& type,
                     const std::string& field) {
    if (!object.value("exists", false)) return nullptr;
    for (const auto& c : object["components"])
        if (c["type"] == type) return c["fields"].value(field, nlohmann::json());
    return nullptr;
}

TEST_F(GunRangeRun, BuildingIsCountedTwoSecondsAfterItsBarEmpties) {
    // A snapshot after every frame; the two clicks go in at their times.
    std::string script;
    for (int frame = 1; frame <= 14 * kFps; ++frame) {
        if (frame == 15) script += "0.5 click Canvas/Robot Controls/Gun Bring\n";
        if (frame == 66) script += "2.2 click Canvas/Robot Controls/Fire\n";
        script += std::to_string(frame * kFrame) + " snapshot " + kBar + " | " + kGun +
                  " | Canvas/Robot Controls/Fire\n";
    }
    ASSERT_EQ(Run(script, 14.0), 0);

    std::optional<double> fireShown, empty, counted, gone, firing;
    for (const nlohmann::json& s : Lines("snaps.jsonl")) {
        const double t = s["time"];
        const auto& objects = s["objects"];
        if (!fireShown && objects[2].value("activeInHierarchy", false)) fireShown = t;
        if (!firing && Field(objects[1], "GatlingGun", "canFire") == true) firing = t;
        const nlohmann::json fill = Field(objects[0], "Image", "fillAmount");
        if (!empty && fill.is_number() && fill.get<double>() <= 0.0) empty = t;
        if (!counted && s["session"]["GameManager"]["Objectives"] == 0) counted = t;
        if (!gone && !objects[0].value("exists", false)) gone = t;
        if (firing && !empty) {
            // While it fires at the building, the barrel spins at full speed.
            EXPECT_EQ(Field(objects[1], "GatlingGun", "currentRotationSpeed"), 900.0) << t;
        }
    }
    // The fire button appears when the gun's bring animation has played.
    ASSERT_TRUE(fireShown);
    EXPECT_NEAR(*fireShown, 2.0, kFrame + 1e-6);
    ASSERT_TRUE(firing);
    ASSERT_TRUE(empty);
    ASSERT_TRUE(counted);
    ASSERT_TRUE(gone);
    EXPECT_GT(*empty, *firing + 2.0);  // 100 points at 2 to 4 a tick take a while
    EXPECT_NEAR(*counted - *empty, 2.0, kFrame + 1e-6);
    EXPECT_NEAR(*gone - *empty, 4.0, kFrame + 1e-6);

    // The level is won at the moment the task closes, and nothing went wrong on the way.
    int wins = 0;
    for (const nlohmann::json& r : Lines("log.jsonl")) {
        EXPECT_NE(r["level"], "error") << r["message"];
        if (r["message"].get<std::string>().rfind("Reward # 0", 0) == 0) {
            ++wins;
            EXPECT_NEAR(r["time"].get<double>(), *counted, kFrame + 1e-6);
        }
    }
    EXPECT_EQ(wins, 1);
}

}  // namespace

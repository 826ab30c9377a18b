// The bot plays each shipped level at random for a while (buttons, steering, the tasks in any
// order) and then plays to win. Whatever the random play did, every level must still be
// winnable: a few seeds go through all nine with no soft-lock, and a seed plays the same twice.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_folder.h"

namespace {

using app::test::ReadFile;

// Game seconds of random play on each level, and a run long enough for all nine after it (the
// slowest seed seen wins the ninth about 1500 s in).
constexpr const char* kChaos = "30";
constexpr const char* kRunSeconds = "1900";

class ChaosTest : public app::test::RunFolderTest {
  protected:
    ChaosTest() : RunFolderTest("triform-chaos") {}

    // One headless run from the splash screen with a fresh data folder; its log goes to
    // NAME.jsonl. The exit code, or -1.
    int Run(const std::string& seed, const std::string& name) const {
        std::filesystem::remove_all(DataDir());
        return Command(
            "run", {"--headless", "--quiet", "--autoplay", "--chaos", kChaos, "--scenes",
                    TRIFORM_CONTENT_DIR "/scenes", "--data-dir", DataDir().string(), "--seed", seed,
                    "--max-time", kRunSeconds, "--log-json", Path(name + ".jsonl").string()});
    }
};

TEST_F(ChaosTest, EverySeedWinsAllNineLevelsAfterRandomPlayTheSameWayEveryTime) {
    for (const std::string seed : {"1", "2", "3"}) {
        SCOPED_TRACE("seed " + seed);
        ASSERT_EQ(Run(seed, "first"), 0) << ReadFile(Path("console.txt"));
        const std::string log = ReadFile(Path("first.jsonl"));
        EXPECT_EQ(log.find("soft-lock"), std::string::npos);
        // Random play happened (a short level may be won before it is over).
        EXPECT_NE(log.find("autoplay: at random: "), std::string::npos);
        EXPECT_NE(log.find(", done playing at random; now to win"), std::string::npos);
        const auto progress = nlohmann::json::parse(ReadFile(DataDir() / "SavedGame.json"));
        EXPECT_EQ(progress.value("Level", 0), 10);
        if (seed == "1") {
            ASSERT_EQ(Run(seed, "second"), 0) << ReadFile(Path("console.txt"));
            EXPECT_EQ(ReadFile(Path("second.jsonl")), log);
        }
    }
}

}  // namespace

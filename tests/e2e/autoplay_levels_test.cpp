// The bot plays the shipped game through the built executable from a fresh data folder: it
// agrees on the privacy screen, goes through the menus and wins the levels one after another,
// each within its clock, and the progress file ends up with the next level unlocked and the
// coins of every win. Two runs with the same seed write the same JSON log, byte for byte.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_folder.h"

namespace {

using app::test::ReadFile;

// The levels the bot wins in a row, and a run long enough for them from the splash screen
// (the ninth is won about 740 s in).
constexpr int kLevelsWon = 9;
constexpr double kRunSeconds = 780;

// One level as the log tells it: when the bot saw it start, its clock, and when it was won.
struct Played {
    int level = 0;
    double start = 0;   // scaled time, which stands still while a result panel is up
    double limit = -1;  // seconds; -1 without a clock
    double won = -1;
    int coins = 0;
};

class AutoplayLevelsTest : public app::test::RunFolderTest {
  protected:
    AutoplayLevelsTest() : RunFolderTest("triform-autoplay") {}

    // One headless run from the game's first scene with a fresh data folder; its log goes to
    // NAME.jsonl. The exit code, or -1.
    int Run(const std::string& name) const {
        std::filesystem::remove_all(DataDir());
        return Command("run", {"--headless", "--quiet", "--autoplay", "--scenes",
                               TRIFORM_CONTENT_DIR "/scenes", "--data-dir", DataDir().string(),
                               "--seed", "4242", "--max-time", std::to_string(kRunSeconds),
                               "--log-json", Path(name + ".jsonl").string()});
    }

    std::vector<Played> Levels(const std::string& name) const {
        std::vector<Played> out;
        std::istringstream lines(ReadFile(Path(name + ".jsonl")));
        const std::regex start(R"(autoplay: level (\d+), (?:(\d+):(\d\d) on the clock|no clock))");
        const std::regex coins(R"(Reward # \d+-> (\d+) Coins)");
        std::string line;
        std::smatch m;
        while (std::getline(lines, line)) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object()) continue;
            const std::string message = j.value("message", "");
            const double time = j.value("time", -1.0);
            if (std::regex_match(message, m, start)) {
                Played p{std::stoi(m[1]), time};
                if (m[2].matched) p.limit = std::stoi(m[2]) * 60 + std::stoi(m[3]);
                out.push_back(p);
            } else if (!out.empty() && std::regex_match(message, m, coins)) {
                out.back().won = time;
                out.back().coins += std::stoi(m[1]);
            }
        }
        return out;
    }
};

TEST_F(AutoplayLevelsTest, WinsTheLevelsInOrderWithinTheirClocksTheSameWayEveryTime) {
    ASSERT_EQ(Run("first"), 0) << ReadFile(Path("console.txt"));
    const std::vector<Played> played = Levels("first");
    ASSERT_GE(played.size(), static_cast<std::size_t>(kLevelsWon));
    for (int i = 0; i < kLevelsWon; ++i) {
        const Played& p = played[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.level, i + 1);
        ASSERT_GE(p.won, p.start) << "level " << p.level << " was not won";
        if (p.limit >= 0) {
            EXPECT_LT(p.won - p.start, p.limit) << "level " << p.level;
        }
        EXPECT_GT(p.coins, 0) << "level " << p.level;
    }
    // From the seventh level on the forms change freely: the bot goes from the robot into
    // another form and back again.
    const std::string log = ReadFile(Path("first.jsonl"));
    for (const char* change : {"change form with Canvas/Robot Controls/To Deer",
                               "change form with Canvas/Robot Controls/To Car",
                               "change form with Canvas/Deer Controls/To Robot",
                               "change form with Canvas/Car Controls/To Robot"}) {
        EXPECT_NE(log.find(change, log.find("autoplay: level 7")), std::string::npos) << change;
    }
    // The save holds the coins of every win, the last level's replays within the run included.
    int coins = 0;
    for (const Played& p : played) coins += p.coins;

    const auto progress = nlohmann::json::parse(ReadFile(DataDir() / "SavedGame.json"));
    EXPECT_EQ(progress.value("Level", 0), kLevelsWon + 1);
    EXPECT_EQ(progress.value("Coins", -1), coins);

    ASSERT_EQ(Run("second"), 0) << ReadFile(Path("console.txt"));
    EXPECT_EQ(ReadFile(Path("second.jsonl")), ReadFile(Path("first.jsonl")));
}

}  // namespace

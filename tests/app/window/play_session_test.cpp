// `triform play` off screen as a player's session: it paces its frames instead of spinning, and
// what it records replays headless to the same game.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlaySession : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `triform COMMAND` with a data folder of its own; gives the exit code.
    int Triform(const std::string& command, const std::string& data, const std::string& args) {
        const std::string line = std::string("'") + TRIFORM_EXE + "' " + command + " --data-dir '" +
                                 (dir / data).string() + "' " + args + " >'" +
                                 (dir / "out.txt").string() + "' 2>&1";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The JSON log's lines without those only a window writes, and with the data folder named
    // alike, so that a window's session and its headless replay can be compared.
    std::vector<std::string> GameLines(const fs::path& log, const std::string& data) {
        std::vector<std::string> lines;
        std::istringstream in(ReadAll(log));
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("\"message\":\"play: ") != std::string::npos) continue;
            if (line.find("\"message\":\"Run: ") != std::string::npos) continue;
            for (std::size_t at; (at = line.find((dir / data).string())) != std::string::npos;)
                line.replace(at, (dir / data).string().size(), "DATA");
            lines.push_back(line);
        }
        return lines;
    }

    // One folder a test process: builds side by side run this test at the same time.
    fs::path dir = fs::path(testing::TempDir()) /
                   ("triform_play_session_" + std::to_string(static_cast<long>(getpid())));
};

TEST_F(PlaySession, FramesArePacedAndCountedInTheLog) {
    const fs::path log = dir / "pace.jsonl";
    ASSERT_EQ(
        Triform("play", "pace", "--scene GamePlay --max-time 2 --log-json '" + log.string() + "'"),
        0)
        << ReadAll(dir / "out.txt");
    const std::string text = ReadAll(log);
    std::smatch m;
    const std::regex figures(
        R"(play: (\d+) frames drawn, (\d+) skipped as unchanged; drawing took median ([0-9.]+) )"
        R"(ms, 95th percentile ([0-9.]+) ms(; presented every ([0-9.]+) ms \(median\))?)");
    ASSERT_TRUE(std::regex_search(text, m, figures)) << text;
    const int frames = std::stoi(m[1]);
    // 60 a second at most (with vsync or without), whatever the machine could draw.
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 2 * 60 + 3);
    EXPECT_GT(std::stod(m[3]), 0.0);  // drawing a frame takes some time
    EXPECT_LE(std::stod(m[3]), std::stod(m[4]));
    ASSERT_TRUE(m[6].matched) << text;
    EXPECT_GE(std::stod(m[6]), 14.0);

    // A menu that stands still is not drawn again and again.
    const fs::path idle = dir / "idle.jsonl";
    ASSERT_EQ(
        Triform("play", "idle", "--scene MainMenu --max-time 2 --log-json '" + idle.string() + "'"),
        0)
        << ReadAll(dir / "out.txt");
    const std::string idleText = ReadAll(idle);
    ASSERT_TRUE(std::regex_search(idleText, m, figures)) << idleText;
    EXPECT_LT(std::stoi(m[1]), 20);
    // What was drawn took time to draw, and the passes let go are counted.
    EXPECT_GT(std::stod(m[3]), 0.0);
    EXPECT_GT(std::stoi(m[2]), 60);
}

// The window's own keys work from an input script as from the keyboard.
TEST_F(PlaySession, F3FromAScriptShowsAndHidesTheFrameTimes) {
    std::ofstream(dir / "f3.txt") << "0.5 key-down F3\n0.6 key-up F3\n1 key-down F3\n";
    const fs::path log = dir / "f3.jsonl";
    ASSERT_EQ(Triform("play", "f3",
                      "--scene MainMenu --max-time 1.5 --input '" + (dir / "f3.txt").string() +
                          "' --log-json '" + log.string() + "'"),
              0)
        << ReadAll(dir / "out.txt");
    const std::string text = ReadAll(log);
    const std::size_t shown = text.find("play: frame times shown");
    ASSERT_NE(shown, std::string::npos) << text;
    EXPECT_NE(text.find("play: frame times hidden", shown), std::string::npos) << text;
}

TEST_F(PlaySession, ARecordedSessionReplaysHeadlessToTheSameGame) {
    std::ofstream(dir / "script.txt") << "0.5 key-down W\n"
                                         "1.25 key-up W\n"
                                         "1.5 axis Horizontal -0.5\n"
                                         "2 key-down Space\n"
                                         "2.1 key-up Space\n";
    const fs::path playLog = dir / "play.jsonl", runLog = dir / "run.jsonl";
    const fs::path record = dir / "session.txt";
    ASSERT_EQ(
        Triform("play", "a",
                "--scene GamePlay --max-time 3 --input '" + (dir / "script.txt").string() +
                    "' --record '" + record.string() + "' --log-json '" + playLog.string() + "'"),
        0)
        << ReadAll(dir / "out.txt");
    const std::string recorded = ReadAll(record);
    EXPECT_NE(recorded.find("key-down W"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("axis Horizontal -0.5"), std::string::npos) << recorded;
    ASSERT_EQ(Triform("run", "b",
                      "--scene GamePlay --max-time 3 --input '" + record.string() +
                          "' --log-json '" + runLog.string() + "'"),
              0)
        << ReadAll(dir / "out.txt");
    const auto played = GameLines(playLog, "a"), replayed = GameLines(runLog, "b");
    ASSERT_GT(played.size(), 3u);
    EXPECT_EQ(played, replayed);
}

// A key shown on a button presses it: Return on the showroom's Play button hides it, and the
// recording says so as a click.
TEST_F(PlaySession, AKeyPressesTheButtonItIsShownOn) {
    std::ofstream(dir / "keys.txt") << "1 key-down Return\n1.1 key-up Return\n";
    const fs::path record = dir / "keys-session.txt";
    const std::string scenes = std::string(TRIFORM_SOURCE_DIR) + "/tests/app/window/content/scenes";
    ASSERT_EQ(Triform("play", "k",
                      "--scenes '" + scenes + "' --scene Showroom --max-time 2 --input '" +
                          (dir / "keys.txt").string() + "' --record '" + record.string() + "'"),
              0)
        << ReadAll(dir / "out.txt");
    const std::string recorded = ReadAll(record);
    EXPECT_NE(recorded.find("key-down Return\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("click Canvas/Play\n"), std::string::npos) << recorded;
}

// A recording that cannot be written fails the run (exit 4) and says why, naming the file.
TEST_F(PlaySession, ARecordingThatCannotBeWrittenFailsTheRun) {
    const fs::path record = dir / "no" / "such" / "folder" / "session.txt";
    const std::string scenes = std::string(TRIFORM_SOURCE_DIR) + "/tests/app/window/content/scenes";
    EXPECT_EQ(Triform("play", "r",
                      "-q --scenes '" + scenes + "' --scene Showroom --max-time 0.5 --record '" +
                          record.string() + "'"),
              4);
    const std::string out = ReadAll(dir / "out.txt");
    EXPECT_NE(out.find(record.string()), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(record));
}

// An ad or the consent dialog owns the keys: Y answers the dialog, a digit does not start a
// level under the interstitial, Escape closes it; the recording holds the ad actions, and its
// replay headless, where the dialog would have closed on its own, is the same game.
TEST_F(PlaySession, AdsAnsweredByKeyAreRecordedAndReplayToTheSameGame) {
    std::ofstream(dir / "ads.txt") << "2.0 key-down Y\n2.1 key-up Y\n"  // the dialog is up at 1.5
                                      "2.5 key-down Return\n2.6 key-up Return\n"  // Agree
                                      "6.0 key-down Return\n6.1 key-up Return\n"  // Play: the ad
                                      "7.0 key-down Alpha1\n7.1 key-up Alpha1\n"
                                      "7.5 key-down Escape\n7.6 key-up Escape\n";
    const fs::path playLog = dir / "ads-play.jsonl", runLog = dir / "ads-run.jsonl";
    const fs::path record = dir / "ads-session.txt";
    const std::string scenes = std::string(TRIFORM_SOURCE_DIR) + "/content/scenes";
    const std::string common =
        "--scenes '" + scenes + "' --scene SplashScreen --ads gdpr_applies=yes --max-time 9 ";
    ASSERT_EQ(Triform("play", "a",
                      common + "--input '" + (dir / "ads.txt").string() + "' --record '" +
                          record.string() + "' --log-json '" + playLog.string() + "'"),
              0)
        << ReadAll(dir / "out.txt");
    const std::string recorded = ReadAll(record);
    EXPECT_NE(recorded.find(" key-down Y\n1.991667 consent yes\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(" key-down Escape\n7.491667 ad-close\n"), std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find(" click Canvas/Buttons/Play\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("Level 1"), std::string::npos) << recorded;
    const std::string played = ReadAll(playLog);
    for (const char* line :
         {"AdSDK: AnswerConsentDialog(true)", "Interstitial shown for AdUnit", "AdSDK: Dismiss()"})
        EXPECT_NE(played.find(line), std::string::npos) << line;

    ASSERT_EQ(
        Triform("run", "b",
                common + "--input '" + record.string() + "' --log-json '" + runLog.string() + "'"),
        0)
        << ReadAll(dir / "out.txt");
    const auto game = GameLines(playLog, "a"), replayed = GameLines(runLog, "b");
    ASSERT_GT(game.size(), 3u);
    EXPECT_EQ(game, replayed);
}

// A session that ends with the consent dialog unanswered replays with the dialog up to the
// end too, although headless it would have closed on its own after consent_seconds.
TEST_F(PlaySession, ADialogLeftUnansweredStaysUpInTheReplay) {
    const fs::path playLog = dir / "open-play.jsonl", runLog = dir / "open-run.jsonl";
    const fs::path record = dir / "open-session.txt";
    const std::string common = "--scenes '" + std::string(TRIFORM_SOURCE_DIR) +
                               "/content/scenes' --scene SplashScreen --ads gdpr_applies=yes "
                               "--ads consent_seconds=1 --max-time 4 ";
    ASSERT_EQ(Triform("play", "a",
                      common + "--record '" + record.string() + "' --log-json '" +
                          playLog.string() + "'"),
              0)
        << ReadAll(dir / "out.txt");
    const std::string recorded = ReadAll(record);
    EXPECT_NE(recorded.find(" consent close\n"), std::string::npos) << recorded;
    ASSERT_EQ(
        Triform("run", "b",
                common + "--input '" + record.string() + "' --log-json '" + runLog.string() + "'"),
        0)
        << ReadAll(dir / "out.txt");
    const std::string replayed = ReadAll(runLog);
    EXPECT_NE(replayed.find("Consent dialog shown"), std::string::npos);
    EXPECT_EQ(replayed.find("Consent dialog dismissed"), std::string::npos);
    EXPECT_EQ(GameLines(playLog, "a"), GameLines(runLog, "b"));
}

}  // namespace

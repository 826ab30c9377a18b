// The built `triform` executable, run headless on scenes with input scripts, each run in a data
// folder of its own. What a run did is read back from its JSON log and the files it saved.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_folder.h"

namespace fs = std::filesystem;
using app::test::ReadFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string kFixtureScenes = TRIFORM_FIXTURES_DIR "/e2e/scenes";
const std::string kScripts = TRIFORM_FIXTURES_DIR "/e2e/scripts/";
const std::string kContentScenes = TRIFORM_CONTENT_DIR "/scenes";

// The runs go at 30 frames a second; a time in the log is off from the exact one by less than
// a frame and a half.
constexpr int kFps = 30;
constexpr double kFrame = 1.5 / kFps;

struct Record {
    long long frame = 0;
    double time = 0;      // scaled game time
    double unscaled = 0;  // time since the run started
    std::string level;
    std::string message;
};

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    std::string hex;
    char byte[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

class E2eTest : public app::test::RunFolderTest {
  protected:
    E2eTest() : RunFolderTest("triform-e2e") {}

    // Runs `triform run` with these arguments; its console output goes to console.txt. Returns
    // the exit code, or -1 when the program could not be started.
    int Triform(const std::vector<std::string>& args) const { return Command("run", args); }

    // One headless run of a scene with an input script, with a fixed seed, into the data folder.
    int Play(const std::string& scenes, const std::string& scene, const std::string& script,
             double maxTime, const std::string& log) const {
        return Triform({"--headless", "--quiet", "--scenes", scenes, "--scene", scene, "--data-dir",
                        DataDir().string(), "--seed", "20261224", "--fps", std::to_string(kFps),
                        "--input", kScripts + script, "--max-time", std::to_string(maxTime),
                        "--log-json", Path(log).string()});
    }

    std::vector<Record> ReadLog(const std::string& log) const {
        std::vector<Record> records;
        std::istringstream lines(ReadFile(Path(log)));
        std::string line;
        while (std::getline(lines, line)) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object()) {
                ADD_FAILURE() << log << ": not a JSON object: " << line;
                continue;
            }
            records.push_back({j.value("frame", -1LL), j.value("time", -1.0),
                               j.value("unscaled", -1.0), j.value("level", ""),
                               j.value("message", "")});
        }
        return records;
    }

    // The saved progress, checked against its own digest: the digest is the SHA-256 of the same
    // text with an empty "hashOfSaveData".
    nlohmann::json SavedGame() const {
        const std::string text = ReadFile(DataDir() / "SavedGame.json");
        nlohmann::json saved = nlohmann::json::parse(text, nullptr, false);
        EXPECT_TRUE(saved.is_object()) << text;
        if (!saved.is_object()) return {};
        const std::string hash = saved.value("hashOfSaveData", "");
        EXPECT_EQ(hash.size(), 64u) << text;
        const std::string field = "\"hashOfSaveData\": \"" + hash + "\"";
        std::string canonical = text;
        const auto at = canonical.find(field);
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos)
            canonical.replace(at, field.size(), "\"hashOfSaveData\": \"\"");
        EXPECT_EQ(Sha256Hex(canonical), hash) << "the digest does not verify:\n" << text;
        return saved;
    }
};

std::vector<std::string> Messages(const std::vector<Record>& log, const std::string& level) {
    std::vector<std::string> out;
    for (const Record& r : log)
        if (r.level == level) out.push_back(r.message);
    return out;
}

std::vector<const Record*> FindAll(const std::vector<Record>& log, const std::string& message) {
    std::vector<const Record*> out;
    for (const Record& r : log)
        if (r.message == message) out.push_back(&r);
    return out;
}

const Record* Find(const std::vector<Record>& log, const std::string& message) {
    auto all = FindAll(log, message);
    return all.empty() ? nullptr : all.front();
}

bool AnyStartsWith(const std::vector<Record>& log, const std::string& prefix) {
    for (const Record& r : log)
        if (r.message.rfind(prefix, 0) == 0) return true;
    return false;
}

// The gameplay controller asks for its ads first thing when it starts, so this line marks every
// start of a level.
const char kLevelStart[] = "ad call: RequestBanner";
// And the end-of-level routine shows the interstitial when it freezes the game.
const char kFrozen[] = "ad call: ShowInterstitial";

}  // namespace

TEST_F(E2eTest, TutorialLevelIsWonThroughItsMessagesAndUnlocksTheNextLevel) {
    ASSERT_EQ(Play(kFixtureScenes, "GamePlay", "tutorial_win.txt", 11, "run.jsonl"), 0)
        << ReadFile(Path("console.txt"));
    const auto log = ReadLog("run.jsonl");
    EXPECT_THAT(Messages(log, "error"), IsEmpty());
    // Message 2's button is hidden while message 1 is up.
    EXPECT_THAT(Messages(log, "warning"),
                ElementsAre("click ignored: Canvas/Tutorial/Message 2/OK is hidden"));

    // The last message was acknowledged at 3.75 s; 3 s later the tutorial closes the level's one
    // task, the reward is worked out and the next level is unlocked.
    const Record* reward = Find(log, "Reward # 0-> 25 Coins");
    const Record* unlocked = Find(log, "SaveData 1");
    ASSERT_NE(reward, nullptr);
    ASSERT_NE(unlocked, nullptr);
    EXPECT_NEAR(reward->unscaled, 3.75 + 3, kFrame);
    EXPECT_EQ(unlocked->frame, reward->frame);
    // Win panel 0.5 s later, frozen 2 s after that.
    const Record* frozen = Find(log, kFrozen);
    ASSERT_NE(frozen, nullptr);
    EXPECT_NEAR(frozen->time, reward->time + 0.5 + 2, kFrame);

    // Next on the frozen win panel starts level 2.
    const auto starts = FindAll(log, kLevelStart);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1]->unscaled, 10, kFrame);

    const nlohmann::json saved = SavedGame();
    EXPECT_EQ(saved.value("Level", 0), 2);
    EXPECT_EQ(saved.value("Coins", -1), 25);
    EXPECT_EQ(saved.value("RemoveAds", true), false);
}

TEST_F(E2eTest, TimedLevelIsLostWhenItsClockReachesZero) {
    ASSERT_EQ(Play(kFixtureScenes, "TimedLevel", "time_up.txt", 5.5, "run.jsonl"), 0)
        << ReadFile(Path("console.txt"));
    const auto log = ReadLog("run.jsonl");
    EXPECT_THAT(Messages(log, "error"), IsEmpty());
    // Before the failure panel is up its Retry is hidden, and after a loss the win panel's Next
    // never shows.
    const auto warnings = Messages(log, "warning");
    EXPECT_THAT(warnings, ElementsAre("click ignored: Canvas/LevelFailed/Retry is hidden",
                                      "click ignored: Canvas/LevelComplete/Next is hidden"));

    // The clock ticks at the start and every second after it: 00:02, 00:01, 00:00 and lost. The
    // failure panel follows 0.5 s later and the game freezes 2 s after the panel.
    const Record* start = Find(log, kLevelStart);
    const Record* frozen = Find(log, kFrozen);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(frozen, nullptr);
    EXPECT_NEAR(frozen->time, start->time + 2 + 0.5 + 2, kFrame);
    EXPECT_FALSE(AnyStartsWith(log, "Reward # "));
    EXPECT_FALSE(AnyStartsWith(log, "SaveData "));

    // Frozen: game time stands still while the ignored click comes in.
    const Record* next = Find(log, "click ignored: Canvas/LevelComplete/Next is hidden");
    ASSERT_NE(next, nullptr);
    EXPECT_DOUBLE_EQ(next->time, frozen->time);
    // Retry on the failure panel went through and started the level again.
    const auto starts = FindAll(log, kLevelStart);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1]->unscaled, 5, kFrame);

    const nlohmann::json saved = SavedGame();
    EXPECT_EQ(saved.value("Level", 0), 1);
    EXPECT_EQ(saved.value("Coins", -1), 0);
}

TEST_F(E2eTest, PauseStopsTheLevelUntilResume) {
    ASSERT_EQ(Play(kFixtureScenes, "TimedLevel", "pause_resume.txt", 7, "run.jsonl"), 0)
        << ReadFile(Path("console.txt"));
    const auto log = ReadLog("run.jsonl");
    EXPECT_THAT(Messages(log, "error"), IsEmpty());
    const auto warnings = Messages(log, "warning");
    // Paused, the form's panel is off and its pause button with it; resumed, the pause menu is
    // closed again.
    ASSERT_THAT(warnings, ElementsAre("click ignored: Canvas/Robot Controls/Pause is hidden",
                                      "click ignored: Canvas/PauseMenu/Resume is hidden"));
    const Record* whilePaused = Find(log, warnings[0]);
    const Record* afterResume = Find(log, warnings[1]);
    // Paused at 0.5 s and resumed at 2.5 s: game time stood still in between.
    EXPECT_NEAR(whilePaused->time, 0.5, kFrame);
    EXPECT_NEAR(afterResume->time, 1.0, kFrame);

    // The level clock stopped with it: the loss, and the freeze 2.5 s after it, come 2 s late.
    const Record* start = Find(log, kLevelStart);
    const Record* frozen = Find(log, kFrozen);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(frozen, nullptr);
    EXPECT_NEAR(frozen->time, start->time + 4.5, kFrame);
    EXPECT_NEAR(frozen->unscaled, start->unscaled + 4.5 + 2, kFrame);
}

TEST_F(E2eTest, EveryAdsSampleButtonReachesTheSimulatedSdk) {
    ASSERT_EQ(Play(kContentScenes, "Vorn_AdsSampleScene", "ads_buttons.txt", 8.5, "run.jsonl"), 0)
        << ReadFile(Path("console.txt"));
    const auto log = ReadLog("run.jsonl");

    struct Case {
        double at;  // when the script clicks the button
        const char* button;
        const char* call;  // the start of the SDK's own log line
        const char* tail;  // and its end
    };
    const Case cases[] = {
        {0.5, "Interstitial", "AdSDK: ShowInterstitialAd(", ")"},
        {1.0, "ShowBanner", "AdSDK: ShowBanner(", ", true)"},
        {1.5, "HideBanner", "AdSDK: ShowBanner(", ", false)"},
        {2.0, "DestroyBanner", "AdSDK: DestroyBanner(", ")"},
        {2.5, "ForceGDPR", "AdSDK: ForceGdprApplicable()", ""},
        {3.0, "ShowConsent", "AdSDK: ShowConsentDialog()", ""},
        {3.5, "GrantConsent", "AdSDK: GrantConsent()", ""},
        {4.0, "RevokeConsent", "AdSDK: RevokeConsent()", ""},
    };
    for (const Case& c : cases) {
        bool reached = false;
        for (const Record& r : log) {
            const std::string& m = r.message;
            const std::string tail = c.tail;
            if (std::abs(r.unscaled - c.at) < 0.5 / kFps && m.rfind(c.call, 0) == 0 &&
                m.size() >= tail.size() &&
                m.compare(m.size() - tail.size(), tail.size(), tail) == 0)
                reached = true;
        }
        EXPECT_TRUE(reached) << c.button << " at " << c.at << " s did not log " << c.call << "..."
                             << c.tail;
    }

    // LeaderBoard opens the leaderboard sample, where the ads buttons are gone, and that scene
    // goes back to the ads sample 3 s later, which asks for its consent dialog again.
    EXPECT_NE(Find(log, "click ignored: Canvas/Buttons/Interstitial: no such object"), nullptr);
    const auto consent = FindAll(log, "AdSDK: LoadConsentDialog()");
    ASSERT_EQ(consent.size(), 2u);
    EXPECT_NEAR(consent[1]->unscaled, 4.5 + 3, 2 * kFrame);
}

// The game's own gameplay scene: its first level is the training level, won by acknowledging
// the three tutorial messages. Two runs with the same seed and script log the same bytes.
TEST_F(E2eTest, TheTrainingLevelOfTheGameIsWonTheSameWayOnEveryRun) {
    ASSERT_EQ(Play(kContentScenes, "GamePlay", "training_level.txt", 18, "first.jsonl"), 0)
        << ReadFile(Path("console.txt"));
    const nlohmann::json saved = SavedGame();
    EXPECT_EQ(saved.value("Level", 0), 2);
    EXPECT_EQ(saved.value("Coins", -1), 50);
    // The second run starts from a fresh data folder at the same path, as the first did.
    fs::remove_all(DataDir());
    ASSERT_EQ(Play(kContentScenes, "GamePlay", "training_level.txt", 18, "second.jsonl"), 0)
        << ReadFile(Path("console.txt"));

    const std::string first = ReadFile(Path("first.jsonl"));
    EXPECT_EQ(first, ReadFile(Path("second.jsonl")));

    const auto log = ReadLog("first.jsonl");
    EXPECT_THAT(Messages(log, "error"), IsEmpty());
    // The result panel is not up yet at 14 s; at 17 s the game is frozen on it.
    EXPECT_THAT(Messages(log, "warning"),
                ElementsAre("click ignored: Canvas/LevelComplete/Next is hidden"));
    const Record* reward = Find(log, "Reward # 0-> 50 Coins");
    ASSERT_NE(reward, nullptr);
    EXPECT_NEAR(reward->unscaled, 9.5 + 3, kFrame);
    EXPECT_NE(Find(log, "SaveData 1"), nullptr);
    const auto starts = FindAll(log, kLevelStart);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1]->unscaled, 17, kFrame);
}

// The reference of scene types in docs/ is what the program says about itself, word for word.
TEST_F(E2eTest, TheSceneTypesPageIsTheProgramsOwnReference) {
    ASSERT_EQ(Command("types", {}), 0);
    EXPECT_EQ(ReadFile(Path("console.txt")), ReadFile(TRIFORM_SOURCE_DIR "/docs/scene-types.md"))
        << "run `triform types > docs/scene-types.md` after changing a field table";
}

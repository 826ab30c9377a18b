// The front end through the built executable, the way a player meets it: a fresh data folder,
// the game's own scenes and no --scene, so the run starts where the game starts. Each run
// writes its JSON log and leaves its data folder to be read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_folder.h"

namespace {

using app::test::ReadFile;

const std::string kScripts = TRIFORM_FIXTURES_DIR "/frontend/scripts/";

struct Record {
    double unscaled = 0;
    std::string level;
    std::string message;
};

class FrontendChainTest : public app::test::RunFolderTest {
  protected:
    FrontendChainTest() : RunFolderTest("triform-chain") {}

    // One headless run of the game from its first scene; the exit code, or -1.
    int Run(const std::string& script, double maxTime, const std::string& log) const {
        return Command("run", {"--headless", "--quiet", "--scenes", TRIFORM_CONTENT_DIR "/scenes",
                               "--data-dir", DataDir().string(), "--seed", "20261224", "--fps",
                               "30", "--input", kScripts + script, "--max-time",
                               std::to_string(maxTime), "--log-json", Path(log).string()});
    }

    std::vector<Record> ReadLog(const std::string& log) const {
        std::vector<Record> records;
        std::istringstream lines(ReadFile(Path(log)));
        std::string line;
        while (std::getline(lines, line)) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object())
                records.push_back(
                    {j.value("unscaled", -1.0), j.value("level", ""), j.value("message", "")});
        }
        return records;
    }
};

// Where each message first comes in the log, or -1.
int IndexOf(const std::vector<Record>& log, const std::string& message, int from = 0) {
    for (int i = from; i < static_cast<int>(log.size()); ++i)
        if (log[static_cast<std::size_t>(i)].message == message) return i;
    return -1;
}
int IndexStartingWith(const std::vector<Record>& log, const std::string& prefix) {
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].message.rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}
int Count(const std::vector<Record>& log, const std::string& message) {
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [&](const Record& r) { return r.message == message; }));
}
// Errors the game itself reports. An interstitial shown before it has loaded is the ad SDK's
// answer to the fixed ad moments, not a fault of the run.
std::vector<std::string> GameErrors(const std::vector<Record>& log) {
    std::vector<std::string> out;
    for (const Record& r : log)
        if (r.level == "error" && r.message.find("failed for AdUnit") == std::string::npos)
            out.push_back(r.message);
    return out;
}

TEST_F(FrontendChainTest,
       AFirstRunGoesFromThePrivacyScreenToAWonLevelAndARelaunchKeepsTheProgress) {
    ASSERT_EQ(Run("first_run.txt", 30, "first.jsonl"), 0) << ReadFile(Path("console.txt"));
    const auto log = ReadLog("first.jsonl");
    EXPECT_EQ(GameErrors(log), std::vector<std::string>{});
    // No scene of the chain is missing any more.
    for (const Record& r : log)
        EXPECT_EQ(r.message.find("First scene:"), std::string::npos) << r.message;

    // The splash scene asks for consent and a banner, the policy button only opens its page.
    const int policy = IndexOf(log, "open URL: https://triform.example/privacy");
    ASSERT_GE(policy, 0);
    for (const char* call : {"AdSDK: IsGdprApplicable()", "AdSDK: CreateBanner("}) {
        const int at = IndexStartingWith(log, call);
        EXPECT_GE(at, 0) << call;
        EXPECT_LT(at, policy) << call;
    }
    EXPECT_NE(ReadFile(DataDir() / "prefs.json").find("\"Agree\": 1"), std::string::npos);

    // Level selection first opens level 1 alone; after the tutorial level is won and Menu, Play
    // bring the player back, it opens level 2 as well, which can then be played.
    const int firstChoice = IndexOf(log, "else");
    ASSERT_GE(firstChoice, 0);
    EXPECT_EQ(Count(log, "SaveData Level Value 1"), 9);
    const int won = IndexOf(log, "SaveData 1", firstChoice);
    ASSERT_GT(won, firstChoice);
    const int secondChoice = IndexOf(log, "else", won);
    ASSERT_GT(secondChoice, won);
    EXPECT_EQ(IndexOf(log, "SaveData Level Value 2"), secondChoice + 1);
    EXPECT_EQ(Count(log, "SaveData Level Value 2"), 9);
    EXPECT_EQ(IndexOf(log, "click ignored: Canvas/Levels/Play Level 2 is not interactable"), -1);
    EXPECT_EQ(IndexOf(log, "click ignored: Canvas/Levels/Play Level 1 is not interactable"), -1);
    EXPECT_EQ(IndexOf(log, "click ignored: Canvas/Play is not interactable"), -1);

    const std::string saved = ReadFile(DataDir() / "SavedGame.json");
    EXPECT_NE(saved.find("\"Level\": 2,"), std::string::npos) << saved;

    // Started again on the same data folder: straight to the wait, the menu, and level 2 open.
    ASSERT_EQ(Run("relaunch.txt", 6, "second.jsonl"), 0) << ReadFile(Path("console.txt"));
    const auto again = ReadLog("second.jsonl");
    EXPECT_EQ(GameErrors(again), std::vector<std::string>{});
    EXPECT_GE(
        IndexOf(again, "click ignored: Canvas/PrivacyScreen/Card/Agree And Continue is hidden"), 0);
    EXPECT_EQ(IndexOf(again, "New Game Creation Successful --> " +
                                 (DataDir() / "SavedGame.json").string()),
              -1);
    EXPECT_EQ(Count(again, "SaveData Level Value 2"), 9);
    EXPECT_EQ(IndexOf(again, "click ignored: Canvas/Levels/Play Level 2 is not interactable"), -1);
}

}  // namespace

#include "app/autoplay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LogLevel;

namespace {

std::vector<std::string> AutoplayLines(const engine::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& m : log.Messages(LogLevel::Info))
        if (m.rfind("autoplay: click ", 0) == 0) lines.push_back(m);
    return lines;
}

TEST(AutoplayTest, NamesSplitIntoLowerCaseWords) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"Play Button", {"play", "button"}},
        {"btnNext", {"btn", "next"}},
        {"OKButton", {"ok", "button"}},
        {"Level2_Retry", {"level", "2", "retry"}},
        {"GameOver", {"game", "over"}},
        {"Notes", {"notes"}},
        {"  -- ", {}},
    };
    for (const auto& [name, words] : cases) EXPECT_EQ(app::NameWords(name), words) << name;
}

class AutoplayBotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterUiTypes();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    GameObject* Panel(const char* name) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetParent(&canvas->transform());
        return o;
    }
    // A button that notes its clicks and then hides itself, as a dialog closing would.
    engine::Button* AddButton(GameObject* parent, const char* name) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetParent(&parent->transform());
        auto* button = o->AddComponent<engine::Button>();
        button->AddListener([this, o] {
            clicks.push_back(engine::ObjectPath(*o) + " @" + std::to_string(engine.frameCount()));
            o->SetActive(false);
        });
        return button;
    }

    engine::ScopedLogCapture log;
    engine::Engine engine;
    GameObject* canvas = nullptr;
    std::vector<std::string> clicks;
};

// Made out of path order, with every kind of button the bot must pass over, while the game is
// paused (the result panels stop the clock).
TEST_F(AutoplayBotTest, ClicksAdvancingButtonsFirstAndNeverThoseThatLeaveOrStall) {
    AddButton(canvas, "Pause");
    AddButton(Panel("Zeta"), "Next");
    AddButton(Panel("Alpha"), "OK");
    GameObject* hidden = Panel("Hidden");
    AddButton(hidden, "Continue");
    hidden->SetActive(false);
    AddButton(Panel("Greyed"), "Continue")->interactable = false;
    AddButton(Panel("Ended"), "Play")->SetEnabled(false);
    GameObject* pause = Panel("PauseMenu");
    for (const char* name : {"Restart", "Quit", "Help", "Back To Menu", "Play Exit", "Yes"})
        AddButton(pause, name);
    AddButton(Panel("Dialog"), "No");
    AddButton(Panel("Notes"), "Notes");
    AddButton(Panel("LevelFailed"), "Retry");
    engine::Time::SetTimeScale(0.0f);

    engine.System<app::AutoplayBot>();
    for (int i = 0; i < 60 * 8; ++i) engine.Step();

    // One look a second, at frames 60, 120...; each click lands in the next frame's input step.
    EXPECT_EQ(clicks,
              (std::vector<std::string>{"Canvas/Alpha/OK @61", "Canvas/Zeta/Next @121",
                                        "Canvas/LevelFailed/Retry @181", "Canvas/Dialog/No @241"}));
    EXPECT_EQ(AutoplayLines(*log),
              (std::vector<std::string>{
                  "autoplay: click Canvas/Alpha/OK", "autoplay: click Canvas/Zeta/Next",
                  "autoplay: click Canvas/LevelFailed/Retry", "autoplay: click Canvas/Dialog/No"}));
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "click ignored"), 0);
}

TEST_F(AutoplayBotTest, RetryCountsOnlyOnAResultPanelAndUnknownNamesAreNeverClicked) {
    AddButton(Panel("PauseMenu"), "Restart");
    AddButton(Panel("Shop"), "Buy Coins");
    AddButton(Panel("LevelComplete"), "Retry");
    EXPECT_EQ(app::AutoplayBot::Choose(), "Canvas/LevelComplete/Retry");
    engine.System<app::AutoplayBot>();
    for (int i = 0; i < 60 * 4; ++i) engine.Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Canvas/LevelComplete/Retry @61"}));
    EXPECT_EQ(app::AutoplayBot::Choose(), "");
}

// The real game: the bot reads the three tutorial messages of level 1, which wins it, and
// goes on to the next level. Two runs with the same seed write the same log.
class AutoplayRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("triform-autoplay-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One run from a fresh data folder; the JSON log's text.
    std::string RunLevelOne(const std::string& logName) {
        fs::remove_all(dir / "data");
        const std::string data = (dir / "data").string();
        const std::string logFile = (dir / logName).string();
        std::vector<std::string> args = {
            "triform", "run",        "--scenes",   TRIFORM_CONTENT_DIR "/scenes",
            "--scene", "GamePlay",   "--autoplay", "--max-time",
            "30",      "--seed",     "7",          "--data-dir",
            data,      "--log-json", logFile,      "--quiet"};
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        EXPECT_EQ(app::Main(static_cast<int>(argv.size()), argv.data()), 0);
        return Read(logFile);
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
};

TEST_F(AutoplayRunTest, WinsTheTutorialLevelTheSameWayEveryTime) {
    const std::string first = RunLevelOne("first.jsonl");
    EXPECT_NE(Read(dir / "data" / "SavedGame.json").find("\"Level\": 2,"), std::string::npos);
    EXPECT_NE(first.find("\"message\":\"SaveData 1\""), std::string::npos);
    for (const char* path : {"Canvas/Tutorial/Message 1/OK", "Canvas/Tutorial/Message 3/OK",
                             "Canvas/LevelComplete/Next"})
        EXPECT_NE(first.find(std::string("autoplay: click ") + path), std::string::npos) << path;
    EXPECT_EQ(first.find("Pause"), std::string::npos);
    EXPECT_EQ(first.find("click ignored"), std::string::npos);

    EXPECT_EQ(RunLevelOne("second.jsonl"), first);
}

}  // namespace

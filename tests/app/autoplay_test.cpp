#include "app/autoplay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LogLevel;

using namespace app;

namespace {

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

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

// A course for the forms: the form starts at the origin facing a kill-zone building that
// stands on the straight line to the level's one finish point, so only a path round it gets
// there. As in the game, the level's floor for the nav mesh comes with the level, 2 s in. The
// finish point closes nothing, so the level runs on and the form is where the bot left it when the
// run ends.
std::string Course(int form) {
    return R"({"objects": [
  {"name": "GameController", "tag": "GameController", "components": [{"type": "GameController",
    "Players": [
      {"PlayerObject": "Robot", "PlayerControls": "Canvas/Robot Controls", "playerCamera": "Robot Camera"},
      {"PlayerObject": "Deer", "PlayerControls": "Canvas/Deer Controls", "playerCamera": "Deer Camera"},
      {"PlayerObject": "Car", "PlayerControls": "Canvas/Car Controls", "playerCamera": "Car Camera"}],
    "Game_Elements": {"InstructionText": "Canvas/Instruction"},
    "Levels": [{"LevelObject": "Level", "PrimaryPlayer": {"PlayerIndex": )" +
           std::to_string(form) + R"(, "SpawnPoint": "Start"},
      "Objectives": [{"FinishPoint": "Finish", "Instruction": "Go round the building"}],
      "Minutes": 5, "GiveReward": false}]}]},
  {"name": "Floor", "transform": {"position": [0, -0.5, 20]},
   "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
  {"name": "Start", "transform": {"position": [0, )" +
           std::string(form == 2 ? "0.6" : "1") + R"(, 0]}},
  {"name": "Robot", "tag": "Player", "active": false, "components": [
    {"type": "CharacterMover", "radius": 0.5, "height": 2},
    {"type": "RobotController", "viewpoint": "Robot Camera"}]},
  {"name": "Deer", "tag": "Player", "active": false, "components": [
    {"type": "CharacterMover", "radius": 0.5, "height": 1.4}, {"type": "DeerController"}]},
  {"name": "Car", "tag": "Player", "active": false, "components": [
    {"type": "CharacterMover", "radius": 1, "height": 2, "center": [0, 0.4, 0]},
    {"type": "CarController"}]},
  {"name": "Robot Camera", "active": false, "components": [{"type": "Camera"},
    {"type": "ThirdPersonCamera", "character": "Robot", "distance": 6, "height": 3}]},
  {"name": "Deer Camera", "active": false},
  {"name": "Car Camera", "active": false},
  {"name": "Level", "active": false, "children": [
    {"name": "Nav Floor", "transform": {"position": [0, 0, 20]},
     "components": [{"type": "MeshRenderer", "primitive": "Plane", "size": [80, 1, 80]},
                    {"type": "NavWalkable"}]},
    {"template": "KillZoneBuilding", "name": "Kill Zone", "transform": {"position": [0, 0, 15]}}]},
  {"template": "FinishPoint", "name": "Finish", "transform": {"position": [0, 0, 32]}},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Instruction", "components": [{"type": "Text"}]},
    {"name": "Robot Controls"}, {"name": "Deer Controls"}, {"name": "Car Controls"}]}
]})";
}

class AutoplayCourseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("triform-course-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directory_symlink(TRIFORM_CONTENT_DIR "/templates", dir / "templates");
        fs::create_directory_symlink(TRIFORM_CONTENT_DIR "/assets", dir / "assets");
    }
    void TearDown() override {
        if (HasFailure())
            std::fprintf(stderr, "run files kept in %s\n", dir.c_str());
        else
            fs::remove_all(dir);
    }

    // Runs `scene` of `scenes` with the bot; the end snapshot of `path` and the log's text.
    std::pair<nlohmann::json, std::string> Run(const std::string& scenes, const std::string& scene,
                                               const std::string& path, double seconds,
                                               const std::vector<std::string>& more = {}) {
        const std::string snaps = (dir / "snaps.jsonl").string();
        const std::string logFile = (dir / "log.jsonl").string();
        std::vector<std::string> args = {"triform",           "run",
                                         "--scenes",          scenes,
                                         "--scene",           scene,
                                         "--autoplay",        "--quiet",
                                         "--data-dir",        (dir / "data").string(),
                                         "--max-time",        std::to_string(seconds),
                                         "--log-json",        logFile,
                                         "--snapshot-file",   snaps,
                                         "--snapshot-at-end", path};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        EXPECT_EQ(app::Main(static_cast<int>(argv.size()), argv.data()), 0);
        std::ifstream in(snaps);
        std::string line;
        std::getline(in, line);
        const auto snapshot = nlohmann::json::parse(line, nullptr, false);
        std::ifstream log(logFile);
        std::stringstream text;
        text << log.rdbuf();
        return {snapshot.is_object() ? snapshot["objects"][0] : nlohmann::json(), text.str()};
    }

    fs::path dir;
};

// The robot walks relative to its camera, the car steers by its heading; both must find the
// way round the kill zone, never into it, and stop in the finish ring.
TEST_F(AutoplayCourseTest, EachFormGoesRoundAKillZoneToTheFinishPoint) {
    for (const auto& [form, name] : {std::pair{0, "Robot"}, std::pair{2, "Car"}}) {
        std::ofstream(dir / "scenes" / "Course.json") << Course(form);
        const auto [end, log] = Run((dir / "scenes").string(), "Course", name, 30);
        ASSERT_TRUE(end.is_object()) << name;
        EXPECT_EQ(end.value("tag", ""), "Player") << name << " was destroyed";
        EXPECT_TRUE(end.value("activeInHierarchy", false)) << name;
        const auto at = end["position"];
        ASSERT_TRUE(at.is_array()) << name;
        EXPECT_LT(std::hypot(at[0].get<double>(), at[2].get<double>() - 32.0), 3.0)
            << name << " ended at " << at.dump();
        EXPECT_NE(log.find("autoplay: go to Finish"), std::string::npos) << name;
        // What it decides is told once, not every look.
        EXPECT_EQ(CountOf(log, "autoplay: go to Finish"), 1) << name;
    }
}

// A crate on a body of its own is no part of the nav mesh, so the path runs straight into it:
// the robot, stuck against its face, backs away and goes round it to the finish.
TEST_F(AutoplayCourseTest, StuckAgainstWhatTheMeshDoesNotKnowItBacksAwayAndGoesOn) {
    std::string scene = Course(0);
    const std::string zone =
        R"({"template": "KillZoneBuilding", "name": "Kill Zone", "transform": {"position": [0, 0, 15]}})";
    const auto at = scene.find(zone);
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, zone.size(),
                  R"({"name": "Crate", "transform": {"position": [0, 1, 15]}, "components": [
      {"type": "BoxCollider", "size": [3, 2, 1]}, {"type": "Rigidbody", "isKinematic": true}]})");
    std::ofstream(dir / "scenes" / "Course.json") << scene;
    const auto [end, log] = Run((dir / "scenes").string(), "Course", "Robot", 30);
    ASSERT_TRUE(end.is_object());
    const auto p = end["position"];
    ASSERT_TRUE(p.is_array());
    EXPECT_LT(std::hypot(p[0].get<double>(), p[2].get<double>() - 32.0), 3.0)
        << "ended at " << p.dump();
    EXPECT_NE(log.find("autoplay: stuck, backing away"), std::string::npos);
}

// The combat range: a building in reach and a robot that carries the gun. The bot brings the
// gun out, fires only once it is out, and the building's task wins the level.
TEST_F(AutoplayCourseTest, BringsTheGunOutAndFiresAtABuildingInReach) {
    fs::remove(dir / "scenes");
    fs::create_directory_symlink(TRIFORM_FIXTURES_DIR "/combat/scenes", dir / "scenes");
    const auto [end, log] = Run((dir / "scenes").string(), "GunRange", "Robot", 12);
    const auto bring = log.find("autoplay: click Canvas/Robot Controls/Gun Bring");
    const auto fire = log.find("autoplay: click Canvas/Robot Controls/Fire");
    ASSERT_NE(bring, std::string::npos);
    ASSERT_NE(fire, std::string::npos);
    EXPECT_LT(bring, fire);
    EXPECT_NE(log.find("autoplay: fight Levels/Level1/Enemy Building"), std::string::npos);
    EXPECT_NE(log.find("Reward # 0-> 25 Coins"), std::string::npos);
    EXPECT_EQ(log.find("click ignored"), std::string::npos);
}

// The course's finish point closes nothing: the level cannot be won. Five minutes (and the
// slack for panels) after it started, the bot says so once, with what it saw, and sets off for
// the menu. With random play first, the five minutes count from its end, and the random play is
// the seed's: the same seed plays the same, another plays otherwise.
TEST_F(AutoplayCourseTest, ALevelItCannotWinIsLoggedAsASoftLockOnceWithWhatItSaw) {
    std::ofstream(dir / "scenes" / "Course.json") << Course(0);
    const std::string scenes = (dir / "scenes").string();
    auto softLockAt = [](const std::string& log) {
        const auto at = log.find("autoplay: soft-lock on level 1: ");
        if (at == std::string::npos) return -1.0;
        const auto line = log.rfind("\"time\":", at);
        return std::stod(log.substr(line + 7));
    };
    const double bound = app::AutoplayBot::kUntimedBound + app::AutoplayBot::kBoundSlack;

    const std::string plain = Run(scenes, "Course", "Robot", bound + 10).second;
    EXPECT_EQ(CountOf(plain, "soft-lock"), 1);
    EXPECT_NE(plain.find("autoplay: soft-lock on level 1: form Robot; 1 task(s) open; objective 1 "
                         "of 1 at Finish; buttons none; last plan go to Finish ("),
              std::string::npos)
        << plain;
    EXPECT_NEAR(softLockAt(plain), bound, 1.0);
    EXPECT_NE(plain.find("autoplay: go back to the menu"), std::string::npos);
    EXPECT_EQ(plain.find("at random"), std::string::npos);

    const std::vector<std::string> chaos = {"--chaos", "20", "--seed", "5"};
    const std::string first = Run(scenes, "Course", "Robot", bound + 40, chaos).second;
    EXPECT_NE(first.find("autoplay: 20 s of random play on each level first"), std::string::npos);
    EXPECT_NE(first.find("autoplay: at random: "), std::string::npos);
    const auto done = first.find("autoplay: level 1, done playing at random; now to win");
    ASSERT_NE(done, std::string::npos);
    EXPECT_EQ(first.find("autoplay: at random", done), std::string::npos);
    EXPECT_EQ(CountOf(first, "soft-lock"), 1);
    EXPECT_GT(softLockAt(first), bound + 20);

    EXPECT_EQ(Run(scenes, "Course", "Robot", bound + 40, chaos).second, first);
    EXPECT_NE(Run(scenes, "Course", "Robot", bound + 40, {"--chaos", "20", "--seed", "6"}).second,
              first);
}

// The real game: the bot reads the three tutorial messages of level 1 and takes its pickup,
// which wins it, and goes on to the next level. Two runs with the same seed write the same log.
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
            "29",      "--seed",     "7",          "--data-dir",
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

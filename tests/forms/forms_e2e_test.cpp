// The game's own gameplay scene and its power-ups: the built game, headless, driven by the
// keyboard into the training level's power-up, where the robot turns into the deer and the
// level's task is done; and the second and third levels' power-ups in-process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "forms/power_up_catch.h"
#include "game/game_manager.h"
#include "save/save_data.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::vector<nlohmann::json> ReadLines(const fs::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

int RunTriform(const std::vector<std::string>& args, const fs::path& console) {
    std::vector<std::string> all = {TRIFORM_EXE, "run"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, console.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const nlohmann::json& Object(const nlohmann::json& snapshot, const std::string& path) {
    for (const nlohmann::json& o : snapshot["objects"])
        if (o["path"] == path) return o;
    static const nlohmann::json none;
    ADD_FAILURE() << path << " is not in the snapshot";
    return none;
}

}  // namespace

TEST(FormsEndToEnd, TheRobotRunsIntoThePowerUpAndTheDeerFinishesTheTrainingLevel) {
    std::string made = (fs::temp_directory_path() / "triform-forms-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const fs::path dir = made;
    const int rc = RunTriform(
        {"--headless", "--quiet", "--scenes", TRIFORM_CONTENT_DIR "/scenes", "--scene", "GamePlay",
         "--data-dir", (dir / "data").string(), "--input",
         TRIFORM_FIXTURES_DIR "/forms/scripts/pickup_to_deer.txt", "--max-time", "13", "--log-json",
         (dir / "run.jsonl").string(), "--snapshot-file", (dir / "snaps.jsonl").string()},
        dir / "console.txt");
    ASSERT_EQ(rc, 0) << std::ifstream(dir / "console.txt").rdbuf();

    const auto snaps = ReadLines(dir / "snaps.jsonl");
    ASSERT_EQ(snaps.size(), 4u);
    // On its way: the robot runs ahead (+Z) and the deer waits, switched off.
    const nlohmann::json& running = Object(snaps[0], "Robot");
    EXPECT_TRUE(running.value("activeSelf", false));
    EXPECT_GT(running["position"][2].get<double>(), 5.0);
    EXPECT_FALSE(Object(snaps[0], "Deer").value("activeSelf", true));
    // Two tasks: the power-up and the tutorial.
    EXPECT_EQ(snaps[0]["session"]["GameManager"]["Objectives"], 2);

    // After the change: the deer stands where the robot was, the robot is parked, the deer's
    // panel has gone again, the map and the camera have moved over to the deer.
    const nlohmann::json& after = snaps[1];
    const nlohmann::json& deer = Object(after, "Deer");
    EXPECT_TRUE(deer.value("activeSelf", false));
    EXPECT_GT(deer["position"][2].get<double>(), 20.0);
    EXPECT_LT(deer["position"][2].get<double>(), 27.0);
    const nlohmann::json& robot = Object(after, "Robot");
    EXPECT_FALSE(robot.value("activeSelf", true));
    EXPECT_EQ(robot["position"][0], 10000.0);
    EXPECT_FALSE(Object(after, "Canvas/Deer Controls").value("activeSelf", true));
    EXPECT_EQ(after["presentation"]["camera"]["path"], "Cameras/Deer Camera");
    bool mapOnDeer = false;
    for (const nlohmann::json& c : Object(after, "Canvas/MiniMap/Map")["components"])
        if (c["type"] == "Minimap") mapOnDeer = c["fields"]["target"] == "Deer";
    EXPECT_TRUE(mapOnDeer);
    EXPECT_EQ(after["session"]["GameManager"]["Objectives"], 2);
    EXPECT_EQ(snaps[2]["session"]["GameManager"]["Objectives"], 1) << "the task is not done";
    EXPECT_EQ(snaps[3]["session"]["GameManager"]["Objectives"], 0) << "the tutorial is not done";

    // The level is won by it, with nothing going wrong on the way.
    bool won = false;
    for (const nlohmann::json& r : ReadLines(dir / "run.jsonl")) {
        EXPECT_NE(r["level"], "error") << r["message"];
        EXPECT_NE(r["level"], "warning") << r["message"];
        if (r["message"] == "Reward # 0-> 50 Coins") won = true;
    }
    EXPECT_TRUE(won);
    if (!HasFailure()) fs::remove_all(dir);
}

// The same on the second and third levels, which a run of the executable cannot start: the
// scene is loaded in-process, the robot is driven straight ahead into the level's power-up.
namespace {

class ContentPowerUp : public ::testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() { app::DefaultRunHooks().registerTypes(); }
    void SetUp() override {
        std::string made = (fs::temp_directory_path() / "triform-forms-XXXXXX").string();
        ASSERT_NE(mkdtemp(made.data()), nullptr);
        dataDir_ = made;
        engine::DataFolder::SetOverride(dataDir_.string());
        engine::ContentPaths::SetScenesDirectory(TRIFORM_CONTENT_DIR "/scenes");
        engine_ = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        engine_.reset();
        save::SaveData::ResetInstance();
        engine::ContentPaths::Reset();
        engine::DataFolder::ClearOverride();
        fs::remove_all(dataDir_);
    }
    engine::ScopedLogCapture logs_;
    fs::path dataDir_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace

TEST_P(ContentPowerUp, TheRobotDrivesIntoItAndTheLevelsSequenceEndsWithItsTask) {
    const int level = GetParam();
    game::GameManager::Instance().CurrentLevel = level;
    game::GameManager::Instance().SessionStatus = 1;
    ASSERT_TRUE(engine::SceneManager::LoadScene("GamePlay"));
    engine_->StepFrames(2);
    const int tasks = game::GameManager::Instance().Objectives;
    if (level == 3) {
        // The shield is the level's last task and comes with its marker, far from the start:
        // once the level's content is on, show the marker as its turn would and begin 25 units
        // short of the shield, facing it.
        engine_->StepSeconds(2.5);
        engine::GameObject* markers = engine::GameObject::Find("Markers/Level 3");
        ASSERT_NE(markers, nullptr);
        engine::Transform* marker = markers->transform().Find("Finish 3");
        ASSERT_NE(marker, nullptr);
        marker->gameObject().SetActive(true);
        engine::GameObject* shield =
            engine::GameObject::Find("Markers/Level 3/Finish 3/Shield Power Up");
        ASSERT_NE(shield, nullptr);
        engine::GameObject* robot = engine::GameObject::Find("Robot");
        ASSERT_NE(robot, nullptr);
        engine::Vector3 start = shield->transform().position();
        start.z -= 25.0f;
        start.y = robot->transform().position().y;
        robot->transform().SetPosition(start);
        robot->transform().SetRotation(engine::Quaternion::Identity());
        engine_->StepFrames(2);
    }
    engine::Input::QueueAxis("Vertical", 1.0f);
    engine_->StepSeconds(9.0);
    engine::Input::QueueAxis("Vertical", 0.0f);
    engine_->StepSeconds(4.5);

    EXPECT_EQ(game::GameManager::Instance().Objectives, tasks - 1);
    // Level 2 leaves the car on, level 3 the robot with its flicker over.
    engine::GameObject* car = engine::GameObject::Find("Car");
    engine::GameObject* robot = engine::GameObject::Find("Robot");
    EXPECT_EQ(car != nullptr, level == 2);
    EXPECT_EQ(robot != nullptr, level == 3);
    EXPECT_NE(engine::GameObject::Find(level == 2 ? "PowerUpBurst" : "ShieldBurst"), nullptr);
    for (engine::LogLevel l : {engine::LogLevel::Error, engine::LogLevel::Warning})
        for (const std::string& m : logs_->Messages(l)) ADD_FAILURE() << m;
}

TEST_F(ContentPowerUp, TheShieldCannotBeTakenBeforeItsTurn) {
    game::GameManager::Instance().CurrentLevel = 3;
    game::GameManager::Instance().SessionStatus = 1;
    ASSERT_TRUE(engine::SceneManager::LoadScene("GamePlay"));
    engine_->StepSeconds(2.5);
    const int tasks = game::GameManager::Instance().Objectives;
    engine::GameObject* markers = engine::GameObject::Find("Markers/Level 3");
    ASSERT_NE(markers, nullptr);
    engine::Transform* shield = markers->transform().Find("Finish 3/Shield Power Up");
    engine::GameObject* robot = engine::GameObject::Find("Robot");
    ASSERT_TRUE(shield && robot);
    // The robot stands on the shield's spot for a while: the tasks before it are still open.
    const engine::Vector3 at = robot->transform().position();
    robot->transform().SetPosition({shield->position().x, at.y, shield->position().z});
    engine_->StepSeconds(3.0);
    EXPECT_EQ(game::GameManager::Instance().Objectives, tasks);
    const auto* pickup = shield->gameObject().GetComponent<game::PowerUpCatch>();
    ASSERT_NE(pickup, nullptr);
    EXPECT_FALSE(pickup->isEntered);
}

INSTANTIATE_TEST_SUITE_P(Levels, ContentPowerUp, ::testing::Values(2, 3),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

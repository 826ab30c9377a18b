#include "app/runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/demo_scene.h"
#include "engine/core/log.h"
#include "engine/services/application.h"
#include "engine/services/data_folder.h"
#include "engine/services/preferences.h"

namespace fs = std::filesystem;

namespace {

// A beacon that ticks every second and an object that echoes Space and the Horizontal axis
// and quits on Escape, as scene files.
const std::string kScenes = TRIFORM_SOURCE_DIR "/tests/app/scenes";

class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("triform-runner-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string LastLine(const std::string& text) {
        auto end = text.find_last_not_of('\n');
        auto start = text.rfind('\n', end);
        return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
    }
    int Main(std::vector<std::string> args) const {
        args.insert(args.begin(), "triform");
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        return app::Main(static_cast<int>(argv.size()), argv.data());
    }

    fs::path dir;
};

}  // namespace

TEST_F(RunnerTest, SameSeedAndInputGiveTheSameJsonLogByteForByte) {
    WriteFile("in.txt",
              "0.2 key-down Space\n0.4 axis Horizontal 0.25\n0.5 key-up Space\n"
              "1 click Canvas/Play\n");
    auto run = [&](const std::string& log, const std::string& seed) {
        return Main({"run", "--headless", "-q", "--fps", "30", "--max-time", "3.5", "--seed", seed,
                     "--scenes", kScenes, "--data-dir", Path("data"), "--input", Path("in.txt"),
                     "--log-json", Path(log)});
    };
    ASSERT_EQ(run("a.jsonl", "7"), 0);
    ASSERT_EQ(run("b.jsonl", "7"), 0);
    ASSERT_EQ(run("c.jsonl", "8"), 0);
    const std::string a = ReadFile(Path("a.jsonl"));
    EXPECT_NE(a.find("demo: Space down"), std::string::npos) << a;
    EXPECT_NE(a.find("Start Beacon: tick 3"), std::string::npos) << a;
    EXPECT_EQ(a, ReadFile(Path("b.jsonl")));
    // The rolls come from the seed, so another seed must show in the log.
    EXPECT_NE(a, ReadFile(Path("c.jsonl")));
}

TEST_F(RunnerTest, ExitCodes) {
    WriteFile("quit.txt", "0.5 key-down Escape\n");
    WriteFile("bad.txt", "0 click A\n1 fly away\n");
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::vector<Case> cases = {
        {{"run", "--help"}, 0},
        {{"run", "-q", "--max-time", "0.5"}, 0},
        {{"play", "-q", "--max-time", "0.1"}, 0},
        {{"run", "-q", "--input", Path("quit.txt")}, 0},  // ends by quitting, long before 600 s
        {{"run", "--fps", "-5"}, 2},
        {{"run", "--bogus"}, 2},
        {{"run", "-q", "--input", Path("bad.txt")}, 3},
        {{"run", "-q", "--input", Path("missing.txt")}, 3},
        {{"run", "-q", "--max-time", "1", "--log-json", Path("no/such/dir/log.jsonl")}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", Path("data"), "--scenes", kScenes});
        EXPECT_EQ(Main(args), c.code);
    }
}

TEST_F(RunnerTest, QuitEndsTheRunInTheFrameTheKeyArrives) {
    WriteFile("quit.txt", "0.5 key-down Escape\n");
    ASSERT_EQ(Main({"run", "-q", "--fps", "10", "--scenes", kScenes, "--input", Path("quit.txt"),
                    "--log-json", Path("log.jsonl")}),
              0);
    const std::string log = ReadFile(Path("log.jsonl"));
    EXPECT_NE(
        log.find(
            R"("frame":5,"time":0.5,"unscaled":0.5,"level":"info","message":"Application quit")"),
        std::string::npos)
        << log;
    EXPECT_EQ(
        LastLine(log),
        R"({"frame":5,"time":0.5,"unscaled":0.5,"level":"info","message":"Run ended: quit at frame 5"})");
}

TEST_F(RunnerTest, HeadlessRunWithoutMaxTimeStopsAtTheDefault) {
    app::RunOptions o;
    o.fps = 1;
    o.quiet = true;
    o.dataDir = Path("data");
    o.logJson = Path("log.jsonl");
    app::RunHooks hooks;
    hooks.loadFirstScene = [](const app::RunOptions&) { return true; };
    ASSERT_EQ(app::RunHeadless(o, {}, hooks), 0);
    EXPECT_NE(LastLine(ReadFile(Path("log.jsonl"))).find("Run ended: max time 600 s at frame 600"),
              std::string::npos);
}

TEST_F(RunnerTest, FirstSceneThatFailsToLoadIsAnEngineFailure) {
    app::RunOptions o;
    o.quiet = true;
    o.scene = "Nowhere";
    o.maxTime = 1;
    app::RunHooks hooks;
    engine::ScopedLogCapture log;
    hooks.loadFirstScene = [](const app::RunOptions&) { return false; };
    EXPECT_EQ(app::RunHeadless(o, {}, hooks), app::kExitEngineFailure);
    EXPECT_TRUE(log->Has(engine::LogLevel::Error, "Could not load the first scene Nowhere"));
    hooks.loadFirstScene = nullptr;
    EXPECT_EQ(app::RunHeadless(o, {}, hooks), app::kExitEngineFailure);
}

// What the run sets up around the game: the data folder, the platform, a URL opener that only
// logs, and the hooks with their options; and all of it undone afterwards.
TEST_F(RunnerTest, RunSetsUpTheServicesAndPutsThemBack) {
    app::RunOptions o;
    o.quiet = true;
    o.maxTime = 0.5;
    o.dataDir = Path("data");
    o.platform = engine::RuntimePlatform::Android;
    o.adSettings = {"fill_rate=0.5", "gdpr_applies=yes"};
    o.autoplay = true;
    std::vector<std::string> calls;
    app::RunHooks hooks;
    hooks.registerTypes = [&] { calls.push_back("types"); };
    hooks.configureAds = [&](const std::vector<std::string>& ads) {
        calls.push_back("ads " + ads.at(0) + " " + ads.at(1));
    };
    hooks.loadFirstScene = [&](const app::RunOptions& options) {
        calls.push_back("scene");
        EXPECT_EQ(options.dataDir, Path("data"));
        EXPECT_EQ(engine::Application::platform(), engine::RuntimePlatform::Android);
        EXPECT_EQ(engine::DataFolder::Path(), Path("data"));
        engine::PlayerPrefs::SetInt("Agree", 1);
        EXPECT_TRUE(engine::Application::OpenURL("https://example.com/privacy"));
        return true;
    };
    hooks.startAutoplay = [&](const app::RunOptions&) { calls.push_back("autoplay"); };

    engine::ScopedLogCapture log;
    ASSERT_EQ(app::RunHeadless(o, {}, hooks), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"types", "ads fill_rate=0.5 gdpr_applies=yes",
                                               "scene", "autoplay"}));
    EXPECT_TRUE(log->Has(engine::LogLevel::Info, "open URL: https://example.com/privacy"));
    EXPECT_NE(ReadFile(Path("data/prefs.json")).find("\"Agree\": 1"), std::string::npos);

    EXPECT_EQ(engine::Application::platform(), engine::RuntimePlatform::Desktop);
    EXPECT_NE(engine::DataFolder::Path(), Path("data"));
}

TEST_F(RunnerTest, AdsAndAutoplayWithoutHooksAreReportedNotDropped) {
    app::RunOptions o;
    o.quiet = true;
    o.maxTime = 0.1;
    o.adSettings = {"fill_rate=0.5"};
    o.autoplay = true;
    o.dataDir = Path("data");
    app::RunHooks hooks;
    hooks.loadFirstScene = [](const app::RunOptions&) { return true; };
    engine::ScopedLogCapture log;
    ASSERT_EQ(app::RunHeadless(o, {}, hooks), 0);
    EXPECT_EQ(log->CountContaining(engine::LogLevel::Warning, "--ads"), 1);
    EXPECT_EQ(log->CountContaining(engine::LogLevel::Warning, "--autoplay"), 1);
}

TEST_F(RunnerTest, FirstSceneIsTheNamedOneOrBuildIndexZero) {
    fs::create_directories(Path("no-index"));
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {{"--scenes", kScenes}, 0, "Start Beacon: tick 1"},
        {{"--scenes", kScenes, "--scene", "Other"}, 0, "Other Beacon: tick 1"},
        {{"--scenes", kScenes, "--scene", "Nowhere"}, 4, "Could not load the first scene Nowhere"},
        {{"--scenes", Path("no-index")}, 0, "running the demo scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {
            "run",        "-q",         "--max-time", "1.5",
            "--data-dir", Path("data"), "--log-json", Path("log.jsonl")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Main(args), c.code);
        EXPECT_NE(ReadFile(Path("log.jsonl")).find(c.logged), std::string::npos);
    }
}

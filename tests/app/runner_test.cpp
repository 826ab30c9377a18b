/*
 * Runs the program inside the test process, either through app::Main with an argument list or
 * through app::RunHeadless with options and hooks, and judges it by its exit code, log and
 * snapshots. The fixture gives each test a folder of its own for scripts, outputs and game data.
 * Output files are read after the run has returned. Two sets of scenes serve the tests: one with a
 * beacon and an echo object, one with a ball, a panel and a countdown made to be photographed by
 * snapshots. Platform and data folder are shared by the whole process, so a run has to put them
 * back for the tests that follow.
 */
#include "app/runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/demo_scene.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/scene/field_traits.h"
#include "engine/services/application.h"
#include "engine/services/data_folder.h"
#include "engine/services/preferences.h"

namespace fs = std::filesystem;

// Rings its bell (an object) once `seconds` of game time have passed since it started.
class SnapCountdown : public engine::Component {
    TRIFORM_COMPONENT(SnapCountdown)
    float seconds = 1.0f;
    // Ring does not touch this object. It is here so that a snapshot has a reference to show,
    // which it writes as the object's path, Canvas/Open.
    engine::Ref<engine::GameObject> bell;
    bool rung = false;
    // The timed call is made by name, so the string has to match the "Ring" registered for the
    // type below. `seconds` is read here, after the scene has set it: the test scene gives 1.5 in
    // place of the 1.0 above.
    void Start() override { Invoke("Ring", seconds); }
    void Ring() { rung = true; }
};

// These names are the ones that appear under "fields" in a snapshot, and a test below compares
// that object whole, so adding or renaming a field changes its expected text. The definition alone
// is not enough for a run: SnapHooks adds the type to the registry.
TRIFORM_DEFINE_TYPE(SnapCountdown, t) {
    t.Field("seconds", &SnapCountdown::seconds)
        .Field("bell", &SnapCountdown::bell)
        .Field("rung", &SnapCountdown::rung)
        .Method("Ring", &SnapCountdown::Ring);
}

using namespace app;

namespace {

// A beacon that ticks every second and an object that echoes Space and the Horizontal axis
// and quits on Escape, as scene files.
const std::string kScenes = TRIFORM_SOURCE_DIR "/tests/app/scenes";

// The folder name joins the process id and the test name, so tests running at the same time in
// several processes do not share files. TearDown also runs after a failed ASSERT and removes the
// folder then too.
class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("triform-runner-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process that was killed may have left a folder under the same id, and its files must
        // not be taken for results of this test. Removing a folder that is not there is no error.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // The stream is a temporary that writes out and closes at the end of the statement, so the
    // program can read the file at once. A folder in the name must exist already.
    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
    }
    // Opened as binary so that comparisons are byte for byte. A file that cannot be opened reads
    // as an empty string, so tests that compare two files also look for some known content.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Ignores newlines at the end: in "a\nb\n" the last other character is at 2 and the newline
    // before it at 1, so one character, "b", is returned. With a single line `start` is npos, and
    // the unsigned subtraction wraps round to the right length: for "ab\n" it is 1 - npos = 2.
    static std::string LastLine(const std::string& text) {
        auto end = text.find_last_not_of('\n');
        auto start = text.rfind('\n', end);
        return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
    }
    // Calls the program's entry point as a function, so the exit code is its return value, and a
    // log capture in the test sees what the run logs.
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
    // Only the log name and the seed differ between the runs. As a.jsonl and b.jsonl must be
    // equal, the log may hold neither its own file name nor the time of day.
    auto run = [&](const std::string& log, const std::string& seed) {
        return Main({"run", "--headless", "-q", "--fps", "30", "--max-time", "3.5", "--seed", seed,
                     "--scenes", kScenes, "--data-dir", Path("data"), "--input", Path("in.txt"),
                     "--log-json", Path(log)});
    };
    ASSERT_EQ(run("a.jsonl", "7"), 0);
    ASSERT_EQ(run("b.jsonl", "7"), 0);
    ASSERT_EQ(run("c.jsonl", "8"), 0);
    const std::string a = ReadFile(Path("a.jsonl"));
    // These two lines prove that the script and the scene were at work; without them two empty
    // logs would pass as the same.
    EXPECT_NE(a.find("demo: Space down"), std::string::npos) << a;
    EXPECT_NE(a.find("Start Beacon: tick 3"), std::string::npos) << a;
    EXPECT_EQ(a, ReadFile(Path("b.jsonl")));
    // The rolls come from the seed, so another seed must show in the log.
    EXPECT_NE(a, ReadFile(Path("c.jsonl")));
}

TEST_F(RunnerTest, ExitCodes) {
    WriteFile("quit.txt", "0.5 key-down Escape\n");
    WriteFile("bad.txt", "0 click A\n1 fly away\n");
    WriteFile("snap.txt", "0.5 snapshot Echo\n0.5 key-down Escape\n");
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // The codes tell the causes apart: 2 for arguments, 3 for an input script that is missing or
    // malformed, 4 for a scene or an output that fails. A script with a snapshot but no
    // --snapshot-file counts as an argument error, although the script itself is well formed.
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
        {{"run", "-q", "--input", Path("snap.txt")}, 2},  // a snapshot needs --snapshot-file
        {{"play", "-q", "--max-time", "0.1", "--snapshot-at-end", "Echo"}, 2},
        {{"run", "-q", "--input", Path("snap.txt"), "--snapshot-file", Path("snap.jsonl")}, 0},
        {{"run", "-q", "--snapshot-at-end", "--snapshot-file", Path("no/such/dir/s.jsonl")}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        // Added after the case's own arguments, where --data-dir also ends the path list of a
        // --snapshot-at-end. The folder keeps the game's files out of the user's own data.
        args.insert(args.end(), {"--data-dir", Path("data"), "--scenes", kScenes});
        EXPECT_EQ(Main(args), c.code);
    }
}

TEST_F(RunnerTest, QuitEndsTheRunInTheFrameTheKeyArrives) {
    WriteFile("quit.txt", "0.5 key-down Escape\n");
    // At 10 fps a key at 0.5 s is due in frame 5, and the run must end in that same frame without
    // starting a sixth.
    ASSERT_EQ(Main({"run", "-q", "--fps", "10", "--scenes", kScenes, "--input", Path("quit.txt"),
                    "--log-json", Path("log.jsonl")}),
              0);
    const std::string log = ReadFile(Path("log.jsonl"));
    EXPECT_NE(
        log.find(
            R"("frame":5,"time":0.5,"unscaled":0.5,"level":"info","message":"Application quit")"),
        std::string::npos)
        << log;
    // The whole line is compared, so its fields, their order and the way numbers are printed are
    // all fixed here.
    EXPECT_EQ(
        LastLine(log),
        R"({"frame":5,"time":0.5,"unscaled":0.5,"level":"info","message":"Run ended: quit at frame 5"})");
}

TEST_F(RunnerTest, HeadlessRunWithoutMaxTimeStopsAtTheDefault) {
    app::RunOptions o;
    // One frame per second makes the default limit of 600 s cost just 600 frames.
    o.fps = 1;
    o.quiet = true;
    o.dataDir = Path("data");
    o.logJson = Path("log.jsonl");
    app::RunHooks hooks;
    // A hook that returns true without loading anything is enough for a run; the engine then steps
    // with no scene.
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
    // An empty hook is treated like one that returns false, so a run cannot go ahead without a
    // first scene.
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
    // Records the order of the hooks, which matters: types must be known before a scene that uses
    // them is loaded, ad settings come before the scene too, and autoplay starts once there is
    // something to play.
    std::vector<std::string> calls;
    app::RunHooks hooks;
    hooks.registerTypes = [&] { calls.push_back("types"); };
    hooks.configureAds = [&](const std::vector<std::string>& ads) {
        calls.push_back("ads " + ads.at(0) + " " + ads.at(1));
    };
    // Platform and data folder are checked inside this hook because they hold only while the run
    // lasts.
    hooks.loadFirstScene = [&](const app::RunOptions& options) {
        calls.push_back("scene");
        EXPECT_EQ(options.dataDir, Path("data"));
        EXPECT_EQ(engine::Application::platform(), engine::RuntimePlatform::Android);
        EXPECT_EQ(engine::DataFolder::Path(), Path("data"));
        // The hook never saves, yet the value must be in data/prefs.json afterwards, so the run
        // itself has to write the preferences before it returns.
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

    // All tests of this program share these settings. A run that left Android or its temporary
    // folder behind would change the results of later tests.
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
    // A missing hook is worth one warning, not a failure: the run still ends with 0, and the count
    // of exactly 1 rules out a warning in every frame.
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
    // The beacon ticks once a second, so the 1.5 s limit below leaves room for tick 1. A folder
    // without an index falls back to the demo scene, but a scene named on the command line that
    // does not exist is a failure with code 4, never a fallback.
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

namespace {

const std::string kSnapScenes = TRIFORM_FIXTURES_DIR "/snapshot/scenes";

// The game's own hooks, with the countdown the snapshot scene holds.
app::RunHooks SnapHooks() {
    app::RunHooks hooks = app::DefaultRunHooks();
    // The old function is copied into the lambda before the assignment replaces it. Calling
    // hooks.registerTypes from inside would make the lambda call itself. The copy runs first, so
    // the game's own types are registered as usual.
    hooks.registerTypes = [types = hooks.registerTypes] {
        types();
        engine::TypeRegistry::Add<SnapCountdown>();
    };
    return hooks;
}

// Each line has to be a complete JSON value. The parser throws on anything else, blank lines
// included, which fails the test that called. The newline at the end of the file gives no extra
// entry.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

}  // namespace

// Snapshots at three times show what moved, what was switched on and what a timed call changed;
// the session, the presentation and the end-of-run snapshot come along, byte for byte the same on
// a second run.
TEST_F(RunnerTest, SnapshotsShowObjectsSessionAndScreenAtTheirFrames) {
    // The order of the paths is used below: objects[0] is the ball, [1] the panel, [2] the
    // countdown and, in the first snapshot alone, [3] the object that does not exist.
    WriteFile("in.txt",
              "0 snapshot Ball | Canvas/Pause Panel | Countdown | Nowhere\n"
              "1 click Canvas/Open\n"
              "1 snapshot Ball | Canvas/Pause Panel | Countdown\n"
              "2 snapshot Ball|Canvas/Pause Panel|Countdown\n");
    app::InputScript script = app::LoadInputScript(Path("in.txt"));
    ASSERT_TRUE(script.ok()) << script.error;
    auto run = [&](const std::string& file) {
        app::RunOptions o;
        o.quiet = true;
        o.fps = 10;
        o.maxTime = 2.5;
        o.scenesDir = kSnapScenes;
        o.dataDir = Path("data");
        o.snapshotFile = Path(file);
        o.snapshotAtEnd = true;
        o.snapshotAtEndPaths = {"Countdown"};
        return app::RunHeadless(o, script.actions, SnapHooks());
    };
    ASSERT_EQ(run("a.jsonl"), 0);
    // The second run uses the same data folder as the first, so whatever the first one left there
    // must not show in the snapshots either.
    ASSERT_EQ(run("b.jsonl"), 0);
    const std::string text = ReadFile(Path("a.jsonl"));
    EXPECT_EQ(text, ReadFile(Path("b.jsonl")));

    const std::vector<nlohmann::json> snaps = JsonLines(text);
    // Stops the test here on a wrong count, as the checks below index the snapshots directly.
    ASSERT_EQ(snaps.size(), 4u) << text;
    std::vector<std::uint64_t> frames;
    for (const auto& s : snaps) frames.push_back(s["frame"].get<std::uint64_t>());
    // At 10 fps the script times 0, 1 and 2 fall in frames 1, 10 and 20. The fourth snapshot is
    // the one at the end of the run, 2.5 s or frame 25.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 10, 20, 25}));
    EXPECT_EQ(snaps[0]["session"]["scene"], "Snap");
    EXPECT_EQ(snaps[0]["session"]["timeScale"], 1.0);
    EXPECT_EQ(snaps[0]["session"]["GameManager"]["CurrentLevel"], 1);
    EXPECT_EQ(snaps[0]["session"]["SaveData"], (nlohmann::json{{"Level", 1}, {"Coins", 0}}));
    EXPECT_EQ(snaps[0]["session"]["RemoveAds"], false);

    // The ball falls.
    auto height = [&](std::size_t i) {
        return snaps[i]["objects"][0]["position"][1].get<double>();
    };
    EXPECT_LT(height(1), height(0));
    EXPECT_LT(height(2), height(1));
    // A constant JSON object must hold the key asked for with [], so these checks rely on the
    // snapshot having every field they name.
    const nlohmann::json& ball = snaps[0]["objects"][0];
    EXPECT_EQ(ball["tag"], "Player");
    // The JSON library compares numbers by value, so 90 and 90.0 in the file would both match.
    EXPECT_EQ(ball["localEulerAngles"], nlohmann::json::parse("[0, 90, 0]"));
    EXPECT_EQ(ball["localScale"], nlohmann::json::parse("[2, 2, 2]"));
    EXPECT_EQ(ball["children"], nlohmann::json::parse(R"(["Shadow", "Light Ring"])"));
    EXPECT_EQ(ball["components"][0]["type"], "Rigidbody");
    EXPECT_EQ(ball["components"][0]["fields"]["useGravity"], true);

    // The panel is switched on by the click, and only then is on the screen.
    auto panel = [&](std::size_t i) { return snaps[i]["objects"][1]; };
    EXPECT_EQ(panel(0)["activeSelf"], false);
    // The click and this snapshot share the time 1, and so frame 10. The snapshot has to show the
    // result of the click, which means it is taken after the frame's input has been handled.
    EXPECT_EQ(panel(1)["activeSelf"], true);
    EXPECT_EQ(panel(1)["activeInHierarchy"], true);
    // Looks for a path among the entries of what was on the screen. The object list above shows
    // the panel's own state; this shows that its title was really presented.
    auto shows = [&](std::size_t i, const std::string& path) {
        for (const auto& e : snaps[i]["presentation"]["ui"])
            if (e["path"] == path) return true;
        return false;
    };
    EXPECT_FALSE(shows(0, "Canvas/Pause Panel/Title"));
    EXPECT_TRUE(shows(1, "Canvas/Pause Panel/Title"));

    // The timed call at 1.6 s rings the bell between the second snapshot and the third.
    auto countdown = [&](std::size_t i, std::size_t object) {
        return snaps[i]["objects"][object]["components"][0];
    };
    // The countdown starts in frame 1 at 0.1 s and waits 1.5 s, so at 1.0 s it has not rung and at
    // 2.0 s it has.
    EXPECT_EQ(countdown(1, 2), nlohmann::json::parse(R"({"type": "SnapCountdown", "enabled": true,
        "fields": {"seconds": 1.5, "bell": "Canvas/Open", "rung": false}})"));
    EXPECT_EQ(countdown(2, 2)["fields"]["rung"], true);
    // The snapshot at the end asks for the countdown alone, which makes it object 0 there instead
    // of 2.
    EXPECT_EQ(countdown(3, 0)["fields"]["rung"], true);

    // An object that is not found keeps its place in the list with "exists" false, so the
    // positions of the others still match the request.
    EXPECT_EQ(snaps[0]["objects"][3], (nlohmann::json{{"path", "Nowhere"}, {"exists", false}}));
}

// Input at time 0 meets the first scene in frame 1, and a click says why it does nothing.
TEST_F(RunnerTest, InputAtTimeZeroReachesTheFirstScene) {
    WriteFile("click.txt",
              "0 click Canvas/Open\n"
              "0 click Canvas/Nowhere\n"
              "0.5 click Canvas/Pause Panel/Title\n"
              "0.5 snapshot Canvas/Pause Panel\n");
    app::InputScript script = app::LoadInputScript(Path("click.txt"));
    ASSERT_TRUE(script.ok()) << script.error;
    app::RunOptions o;
    o.quiet = true;
    o.fps = 10;
    o.maxTime = 0.5;
    o.scenesDir = kSnapScenes;
    o.dataDir = Path("data");
    o.snapshotFile = Path("s.jsonl");
    o.logJson = Path("log.jsonl");
    ASSERT_EQ(app::RunHeadless(o, script.actions, SnapHooks()), 0);
    const std::string log = ReadFile(Path("log.jsonl"));
    EXPECT_EQ(log.find("is hidden"), log.find("Canvas/Pause Panel/Title is hidden")) << log;
    // The click on Canvas/Open at 0 has switched the panel on long before 0.5 s, so the title can
    // be reached, and the reason given is that it has no button.
    EXPECT_NE(log.find("has no button"), std::string::npos) << log;
    // The first frame already carries the time of one step, 0.1 s at 10 fps, even for an action
    // scheduled at 0.
    EXPECT_NE(
        log.find(
            R"("frame":1,"time":0.1,"unscaled":0.1,"level":"warning","message":"click ignored: Canvas/Nowhere: no such object")"),
        std::string::npos)
        << log;
    EXPECT_EQ(JsonLines(ReadFile(Path("s.jsonl"))).at(0)["objects"][0]["activeSelf"], true);

    // A key at 0 reaches the scene's objects in frame 1 (the echo quits on Escape).
    WriteFile("quit.txt", "0 key-down Escape\n");
    ASSERT_EQ(Main({"run", "-q", "--scenes", kScenes, "--data-dir", Path("data"), "--input",
                    Path("quit.txt"), "--log-json", Path("log.jsonl")}),
              0);
    // The closing quote is part of the search, so frame 10 or 12 would not pass for frame 1.
    EXPECT_NE(LastLine(ReadFile(Path("log.jsonl"))).find("Run ended: quit at frame 1\""),
              std::string::npos);
}

// Frames are counted whole: a run reaches its max time in the frame n / fps says, however long
// it is, and so does an action at the very end.
TEST_F(RunnerTest, RunsEndInTheFrameTheirMaxTimeFallsOn) {
    struct Case {
        int fps;
        double maxTime;
        std::string ended;
    };
    // Expected frames are fps times seconds, rounded up: 60 x 2000 is 120000, and 0.05 s at 10 fps
    // is half a frame, so 1. Adding up steps of 1/60 s that often would drift, which the long
    // cases would show. A limit of 0 still runs one frame.
    const std::vector<Case> cases = {
        {60, 2000, "max time 2000 s at frame 120000"},
        {1000, 600, "max time 600 s at frame 600000"},
        {10, 0.3, "max time 0.3 s at frame 3"},
        {10, 0.05, "max time 0.05 s at frame 1"},
        {10, 0, "max time 0 s at frame 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ended);
        app::RunOptions o;
        o.fps = c.fps;
        o.maxTime = c.maxTime;
        o.quiet = true;
        o.dataDir = Path("data");
        o.logJson = Path("log.jsonl");
        app::RunHooks hooks;
        // Without a scene each frame has little to do, which keeps runs of up to 600000 frames
        // short.
        hooks.loadFirstScene = [](const app::RunOptions&) { return true; };
        ASSERT_EQ(app::RunHeadless(o, {}, hooks), 0);
        EXPECT_NE(LastLine(ReadFile(Path("log.jsonl"))).find("Run ended: " + c.ended),
                  std::string::npos)
            << LastLine(ReadFile(Path("log.jsonl")));
    }
    WriteFile("late.txt", "2000 key-down Escape\n");
    // The limit lies one second past the key, so the run can end at frame 120000 only because the
    // key arrived there, at the default of 60 fps.
    ASSERT_EQ(Main({"run", "-q", "--scenes", kScenes, "--data-dir", Path("data"), "--max-time",
                    "2001", "--input", Path("late.txt"), "--log-json", Path("log.jsonl")}),
              0);
    EXPECT_NE(LastLine(ReadFile(Path("log.jsonl"))).find("Run ended: quit at frame 120000\""),
              std::string::npos);
}

// A --scene that is not there names the scenes that are.
TEST_F(RunnerTest, AMissingFirstSceneListsTheScenesThatExist) {
    engine::ScopedLogCapture log;
    EXPECT_EQ(
        Main({"run", "-q", "--scenes", kScenes, "--scene", "Strat", "--data-dir", Path("data")}),
        app::kExitEngineFailure);
    EXPECT_TRUE(log->Has(engine::LogLevel::Error, "The scenes in " + kScenes + ": Other, Start"));
}

// No output may replace the input script, another output or a file the game keeps in its data
// folder (named any way that resolves to it); each is refused before anything is written, with
// both files named. Outputs elsewhere, even in the data folder, are fine.
TEST_F(RunnerTest, OutputFilesThatWouldDestroyInputOrProgressAreRefused) {
    WriteFile("quit.txt", "0.5 key-down Escape\n");
    // The subfolder has to exist for "sub/.." to resolve, and it also holds the output that is
    // allowed.
    fs::create_directories(dir / "data" / "sub");
    const std::string save = "{\"keep\": true}\n";
    WriteFile("data/SavedGame.json", save);
    // A hard link is a second name for the same file. The two paths have nothing in common to
    // compare, so the refusal must rest on the file itself.
    fs::create_hard_link(Path("quit.txt"), Path("linked.txt"));
    const std::string data = Path("data");
    struct Case {
        std::vector<std::string> args;
        const char* why;  // empty: the run goes ahead
    };
    // Names the game uses are refused whether or not the file exists yet: only SavedGame.json is
    // there, and RemoveAdsSavedGame.json is refused all the same. Names that look like a copy of
    // such a file are refused as well. The last row is fine because its SavedGame.json lies in a
    // subfolder, not directly in the data folder.
    const std::vector<Case> cases = {
        {{"--snapshot-file", data + "/SavedGame.json"}, "where the game keeps its SavedGame.json"},
        {{"--log-json", data + "/sub/../RemoveAdsSavedGame.json"}, "its RemoveAdsSavedGame.json"},
        {{"--log-json", data + "/prefs.json.bad"}, "a copy of prefs.json"},
        {{"--snapshot-file", data + "/.SavedGame.json.Ab12Cd"}, "a copy of SavedGame.json"},
        {{"--log-json", data + "/ads.json"}, "its ads.json"},
        {{"--input", Path("quit.txt"), "--log-json", Path("./quit.txt")}, "is the input script"},
        {{"--input", Path("quit.txt"), "--snapshot-file", Path("linked.txt")},
         "is the input script"},
        {{"--log-json", Path("out.jsonl"), "--snapshot-file", Path("out.jsonl")},
         "is also the file of"},
        {{"--log-json", data + "/log.jsonl", "--snapshot-file", data + "/sub/SavedGame.json"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"run",        "-q", "--max-time", "0.1",
                                         "--data-dir", data, "--scenes",   kScenes};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing::internal::CaptureStderr();
        const int code = Main(args);
        const std::string err = testing::internal::GetCapturedStderr();
        // *c.why is the first character of the text, which is zero for an empty one, so the last
        // row expects success. The search for an empty text in the next check then succeeds by
        // definition.
        EXPECT_EQ(code, *c.why ? app::kExitBadArguments : app::kExitOk) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        if (*c.why) {
            // Element 1 is the value of the row's first option, so in the --input rows this looks
            // for the script's path and in the others for the output's.
            EXPECT_NE(err.find(c.args[1]), std::string::npos) << err;
        }
    }
    // Checked after the allowed run as well, so neither a refused output nor that run may have
    // altered the save or the script.
    EXPECT_EQ(ReadFile(Path("data/SavedGame.json")), save);
    EXPECT_EQ(ReadFile(Path("quit.txt")), "0.5 key-down Escape\n");

    // A recording or a screenshot replaces its file whole: never a device or a folder.
    for (const std::string& target : {std::string("/dev/null"), Path("data")}) {
        for (const char* option : {"--record", "--screenshot"}) {
            SCOPED_TRACE(std::string(option) + " " + target);
            testing::internal::CaptureStderr();
            const int code = Main({"play", "--headless", "-q", "--max-time", "0.1", "--data-dir",
                                   data, "--scenes", kScenes, option, target});
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(code, app::kExitBadArguments) << err;
            EXPECT_NE(err.find("is not a plain file"), std::string::npos) << err;
        }
    }
    // A program with enough rights that replaced the path with a new file would leave an ordinary
    // file here, for every other process too.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// An output that cannot be written completely (a full device) fails the run with the reason;
// the other outputs are still written and closed.
TEST_F(RunnerTest, OutputsThatCannotBeWrittenAreAnEngineFailure) {
    // On Linux this device opens normally and fails each write as if the disk were full. Where it
    // is missing there is nothing to test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    WriteFile("snap.txt", "0.1 snapshot Echo\n");
    // The order matters to the checks after the loop: log.jsonl comes from the first row and
    // snap.jsonl from the second, and each row sends its other output to /dev/full.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{"--snapshot-file", "/dev/full", "--log-json", Path("log.jsonl")},
         "Could not write the snapshot file /dev/full: No space left on device"},
        {{"--log-json", "/dev/full", "--snapshot-file", Path("snap.jsonl")},
         "Could not write the log file /dev/full: No space left on device"},
    };
    for (const auto& [extra, why] : cases) {
        SCOPED_TRACE(why);
        std::vector<std::string> args = {
            "run",        "-q",         "--max-time", "0.3",  "--input", Path("snap.txt"),
            "--data-dir", Path("data"), "--scenes",   kScenes};
        args.insert(args.end(), extra.begin(), extra.end());
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int code = Main(args);
        // Both streams are joined, so the reason may be printed on either. Reading them also ends
        // the capture, which has to happen before the next row starts a new one.
        const std::string out =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, app::kExitEngineFailure);
        EXPECT_NE(out.find(why), std::string::npos) << out;
    }
    // The log of the first run tells the snapshot's failure too.
    EXPECT_NE(ReadFile(Path("log.jsonl")).find("Could not write the snapshot file"),
              std::string::npos);
    // The log failed in that run, but the snapshot at 0.1 s must still be there as complete JSON
    // lines.
    EXPECT_FALSE(JsonLines(ReadFile(Path("snap.jsonl"))).empty());
}

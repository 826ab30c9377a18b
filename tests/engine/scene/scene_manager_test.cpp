/*
 * Checks how one scene gives way to another: plain loads that switch at the end of the next frame,
 * asynchronous loads that build over several frames first, and refused requests that leave the
 * current scene alone. A typical test requests a scene, steps the engine, then looks at the active
 * scene, the objects it can find and the log. Some tests use the shared fixture scenes and others
 * write small files to a temporary folder and point the engine there. Event lists and counters are
 * static and outlive the scenes, so tests clear or copy them before the step they measure. The
 * last test needs no engine and covers the folder paths alone.
 */
#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "tests/engine/scene/test_components.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::SceneManager;
using namespace engine::test;

// A single-instance component: a second copy destroys its own object in Awake.
class OnlyOne : public engine::Component {
    TRIFORM_COMPONENT(OnlyOne)
    static inline OnlyOne* instance = nullptr;
    // Shared by all copies and kept after they are destroyed, so it can be read once the scene has
    // gone and must be cleared between rounds.
    static inline std::vector<std::string> events;
    void Awake() override {
        if (instance && instance != this) {
            events.push_back("Awake, destroys itself " + gameObject().name());
            GameObject::Destroy(&gameObject());
            // Leaving here keeps the doomed copy from taking over instance.
            return;
        }
        instance = this;
    }
    void Start() override { events.push_back("Start " + gameObject().name()); }
    void Update() override { events.push_back("Update " + gameObject().name()); }
    void OnDestroy() override {
        // The extra copy also gets here, and must not clear a pointer that belongs to the first
        // one. When the first one goes, clearing it lets the next load start fresh.
        if (instance == this) instance = nullptr;
    }
};
TRIFORM_DEFINE_TYPE(OnlyOne, t) {}

// Leaves objects behind as it goes: one made in OnDisable and one in OnDestroy.
class LeavesRemnants : public engine::Component {
    // Both methods add objects in the middle of teardown, after an unload may already have
    // gathered what it has to destroy.
    TRIFORM_COMPONENT(LeavesRemnants)
    void OnDisable() override { GameObject::Create("Remnant of OnDisable"); }
    void OnDestroy() override { GameObject::Create("Remnant of OnDestroy"); }
};
TRIFORM_DEFINE_TYPE(LeavesRemnants, t) {}

// A scenes folder of the test's own, gone with the object.
struct TempScenes {
    // The process id and test name keep test processes running side by side out of each other's
    // folders. A TempScenes must be made while a test runs, because current_test_info() is null
    // otherwise.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("triform-scenes-" + std::to_string(getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempScenes() {
        // A run that was killed may have left a folder under the same name, and its files would
        // mix with the new ones.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
    }
    ~TempScenes() { std::filesystem::remove_all(root); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(root / "scenes" / name) << text;
    }
    void Use() const { engine::ContentPaths::SetScenesDirectory((root / "scenes").string()); }
};

// A test may point the paths at a folder of its own without putting them back, since content
// resets them when the fixture is destroyed.
class Scenes : public ::testing::Test {
  protected:
    FixtureContent content;
    engine::Engine engine;
    engine::ScopedLogCapture logs;
};

TEST_F(Scenes, LoadingReplacesTheSceneAtTheEndOfTheFrameAndKeepsSurvivors) {
    ASSERT_TRUE(SceneManager::LoadScene("First"));
    engine.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
    // A Ref turns false when its object is destroyed, so it can still be tested after the switch,
    // when a plain pointer would dangle.
    engine::Ref<GameObject> clock = GameObject::Find("Clock");
    ASSERT_TRUE(clock);
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject::DontDestroyOnLoad(keeper);
    engine.StepSeconds(0.5);
    // Both tickers fire every 0.1 seconds, so half a second gives about five ticks. Asking for
    // more than three leaves room for frame rounding.
    EXPECT_GT(Ticker::routineTicks, 3);
    EXPECT_GT(Ticker::invokeTicks, 3);

    ASSERT_TRUE(SceneManager::LoadScene("Second"));
    EXPECT_TRUE(clock);  // not before the frame ends
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    Recorder::Events().clear();
    engine.Step();
    EXPECT_FALSE(clock);
    // The same address is expected, so the survivor is carried over and not rebuilt.
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(GameObject::Find("Sign")->GetComponent<ZooLabel>()->text, "second");
    // The old scene runs its last frame, then goes before the new one wakes.
    EXPECT_EQ(Recorder::Events(), (std::vector<std::string>{"Update Clock", "OnDestroy Clock",
                                                            "Awake Sign", "OnEnable Sign"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);

    // Copied after the switch. If the old scene's routine or repeating call outlived its object,
    // the next second would raise these counts.
    const int routineTicks = Ticker::routineTicks, invokeTicks = Ticker::invokeTicks;
    engine.StepSeconds(1.0);
    EXPECT_EQ(Ticker::routineTicks, routineTicks);
    EXPECT_EQ(Ticker::invokeTicks, invokeTicks);

    // Reloading by build index gives fresh objects.
    engine::Ref<GameObject> sign = GameObject::Find("Sign");
    ASSERT_TRUE(SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex));
    engine.Step();
    EXPECT_FALSE(sign);
    EXPECT_TRUE(GameObject::Find("Sign"));
    EXPECT_TRUE(logs->Messages(LogLevel::Error).empty());
}

TEST_F(Scenes, ARequestThatCannotBeMetLogsAndKeepsTheCurrentScene) {
    ASSERT_TRUE(SceneManager::LoadScene("First"));
    engine.Step();
    struct Case {
        std::function<bool()> request;
        const char* error;
    };
    // Each request gives false when refused, which is why the asynchronous one negates failed().
    // The length of 11 takes in the ten characters of "First.json" and the zero byte after them;
    // without it the string would end before that byte. Malformed text is refused at the request
    // itself, before a frame passes.
    const Case cases[] = {
        {[] { return SceneManager::LoadScene("Nowhere"); }, "Scene 'Nowhere' does not exist"},
        {[] { return SceneManager::LoadScene("../scenes/First"); }, "Scene '../scenes/First'"},
        {[] { return SceneManager::LoadScene(std::string("First.json\0", 11)); },
         "(not a scene name)"},
        {[] { return SceneManager::LoadScene("Malformed"); },
         "Malformed.json: parse error at line 1"},
        {[] { return SceneManager::LoadScene(7); }, "No scene at build index 7"},
        {[] { return SceneManager::LoadScene(-1); }, "No scene at build index -1"},
        {[] { return !SceneManager::LoadSceneAsync("Nowhere").failed(); },
         "Scene 'Nowhere' does not exist"},
    };
    for (const auto& c : cases) {
        logs->Clear();
        EXPECT_FALSE(c.request()) << c.error;
        // Stepping after the refusal shows that nothing was queued: a pending switch would take
        // place here.
        engine.Step();
        EXPECT_EQ(logs->CountContaining(LogLevel::Error, c.error), 1) << c.error;
        EXPECT_EQ(logs->Messages(LogLevel::Error).size(), 1u) << c.error;
        EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
        EXPECT_TRUE(GameObject::Find("Clock")) << c.error;
    }
}

TEST_F(Scenes, IndexEntriesThatAreNotSceneNamesAreSkipped) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("triform-index-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path) << text; };
    // "../x" names a file that is there, just outside the folder.
    write(root / "x.json", R"({"objects": []})");
    write(root / "scenes" / "Menu.json", R"({"objects": [{"name": "MenuSign"}]})");
    // Raw strings leave the escape to JSON, so "a\\b" is read as a name with one backslash in it.
    write(root / "scenes" / "index.json", R"(["../x", 7, "", "Menu", "a\\b", "Menu2"])");
    engine::ContentPaths::SetScenesDirectory((root / "scenes").string());

    // Menu2 has no file and still counts, so entries are judged as names and not by what is on
    // disk.
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
    // Skipped entries leave no gaps: Menu stands at position 3 in the file and gets build index 0,
    // and Menu2 moves from 5 to 1. The messages below use the positions in the file.
    EXPECT_EQ(SceneManager::SceneNameAt(0), "Menu");
    EXPECT_EQ(SceneManager::SceneNameAt(1), "Menu2");
    EXPECT_EQ(logs->Messages(LogLevel::Error),
              (std::vector<std::string>{
                  R"(index.json: [0]: "../x" is not a scene name; skipped)",
                  "index.json: [1]: expected a scene name, got 7; skipped",
                  R"(index.json: [2]: "" is not a scene name; skipped)",
                  R"(index.json: [4]: "a\\b" is not a scene name; skipped)",
              }));
    ASSERT_TRUE(SceneManager::LoadScene(0));
    engine.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    EXPECT_TRUE(GameObject::Find("MenuSign"));
    fs::remove_all(root);
}

// A scene loaded again is built from what its file says now: an edit between two loads, or
// a file broken in between, is seen at the next load.
TEST_F(Scenes, LoadingAgainReadsTheFileAsItIsNow) {
    TempScenes temp;
    temp.Write("index.json", R"(["Room"])");
    temp.Write("Room.json", R"({"objects": [{"name": "Chair"}]})");
    temp.Use();
    // Steps even after a refusal, so the checks that follow see the scene as it is a frame later.
    auto load = [&] {
        const bool ok = SceneManager::LoadScene("Room");
        engine.Step();
        return ok;
    };
    ASSERT_TRUE(load());
    EXPECT_TRUE(GameObject::Find("Chair"));
    ASSERT_TRUE(load());
    EXPECT_TRUE(GameObject::Find("Chair")) << "the same text, built afresh";
    temp.Write("Room.json", R"({"objects": [{"name": "Table"}]})");
    ASSERT_TRUE(load());
    EXPECT_FALSE(GameObject::Find("Chair"));
    EXPECT_TRUE(GameObject::Find("Table"));
    temp.Write("Room.json", R"({"objects": [)");
    EXPECT_FALSE(load());
    EXPECT_TRUE(GameObject::Find("Table")) << "a broken file leaves the scene as it is";
    EXPECT_EQ(logs->CountContaining(LogLevel::Error, "Room.json: parse error"), 1);
    temp.Write("Room.json", R"({"objects": [{"name": "Table"}]})");
    // The earlier failure is not remembered: once the text is valid again, the same name loads.
    ASSERT_TRUE(load());
    EXPECT_TRUE(GameObject::Find("Table"));
}

TEST_F(Scenes, ASecondCopyDestroyedInAwakeNeverStarts) {
    // The shared fixture does not register this type, so it has to be added before a scene names
    // it.
    engine::TypeRegistry::Add<OnlyOne>();
    TempScenes folder;
    folder.Write("Two.json", R"({"objects": [{"name": "First", "components": [{"type": "OnlyOne"}]},
                                             {"name": "Copy", "components": [{"type": "OnlyOne"}]}]})");
    folder.Write("Empty.json", R"({"objects": []})");
    folder.Use();
    OnlyOne::events.clear();
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous load" : "plain load");
        if (async)
            ASSERT_FALSE(SceneManager::LoadSceneAsync("Two").failed());
        else
            ASSERT_TRUE(SceneManager::LoadScene("Two"));
        // A plain load needs one step and an asynchronous one several. The limit of eight makes a
        // load that never ends fail the test instead of hanging it.
        for (int frame = 0; frame < 8 && SceneManager::GetActiveScene().name != "Two"; ++frame)
            engine.Step();
        EXPECT_FALSE(GameObject::Find("Copy"));
        engine.Step();
        // The copy wakes and is destroyed within the load, so neither its Start nor its Update
        // appears, even after a further frame.
        EXPECT_EQ(OnlyOne::events, (std::vector<std::string>{"Awake, destroys itself Copy",
                                                             "Start First", "Update First"}));
        // Unloading runs OnDestroy on the first object and clears instance. Otherwise the
        // asynchronous round would take its own first object for a copy.
        ASSERT_TRUE(SceneManager::LoadScene("Empty"));
        engine.Step();
        OnlyOne::events.clear();
    }
    EXPECT_TRUE(logs->Messages(LogLevel::Error).empty());
}

TEST_F(Scenes, ObjectsMadeWhileASceneUnloadsGoWithIt) {
    engine::TypeRegistry::Add<LeavesRemnants>();
    TempScenes folder;
    folder.Write("Leaving.json",
                 R"({"objects": [{"name": "Leaver", "components": [{"type": "LeavesRemnants"}]},
                                                 {"name": "Parent", "children": [
                                                     {"name": "Child", "components": [{"type": "LeavesRemnants"}]}]}]})");
    folder.Write("Empty.json", R"({"objects": []})");
    folder.Use();
    ASSERT_TRUE(SceneManager::LoadScene("Leaving"));
    engine.Step();
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject::DontDestroyOnLoad(keeper);
    // The keeper stays through both loads, so its OnDisable and OnDestroy must not run. A remnant
    // among the roots would give that away too.
    keeper->AddComponent<LeavesRemnants>();

    // The second round catches remnants that turn up late, after the first check has passed.
    for (const char* next : {"Empty", "Empty"}) {
        ASSERT_TRUE(SceneManager::LoadScene(next));
        engine.Step();
        std::vector<std::string> names;
        for (GameObject* o : engine.RootObjects()) names.push_back(o->name());
        EXPECT_EQ(names, std::vector<std::string>{"Keeper"});
    }
    EXPECT_TRUE(logs->Messages(LogLevel::Error).empty());
}

TEST_F(Scenes, AsyncProgressRisesOverFramesAndTheSceneSwitchesWhenDone) {
    ASSERT_TRUE(SceneManager::LoadScene("First"));
    engine.Step();
    engine::AsyncOperation op = SceneManager::LoadSceneAsync("Second");
    ASSERT_FALSE(op.failed());
    EXPECT_FLOAT_EQ(op.progress(), 0.0f);
    std::vector<float> seen;
    for (int frame = 0; frame < 20 && !op.isDone(); ++frame) {
        engine.Step();
        // The frame that finishes the load also switches scenes, so the checks below would no
        // longer hold.
        if (op.isDone()) break;
        seen.push_back(op.progress());
        EXPECT_LE(op.progress(), 0.9f);
        EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
        EXPECT_TRUE(GameObject::Find("Clock"));
        EXPECT_EQ(GameObject::Find("Extra"), nullptr);  // built, but not awake or findable
    }
    ASSERT_TRUE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 1.0f);
    EXPECT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Sorted values may all be equal, so this is what proves that progress moved.
    EXPECT_LT(seen.front(), seen.back());
    // Progress stops at 0.9 while the old scene is active and jumps to 1 with the switch.
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    EXPECT_TRUE(GameObject::Find("Extra"));
    EXPECT_FALSE(GameObject::Find("Clock"));
}

TEST_F(Scenes, ANewerRequestReplacesAnAsyncLoadInFlight) {
    ASSERT_TRUE(SceneManager::LoadScene("First"));
    engine.Step();
    engine::AsyncOperation op = SceneManager::LoadSceneAsync("Second");
    engine.Step();
    // Makes sure the load has built something, or there would be nothing to abandon.
    ASSERT_GT(op.progress(), 0.0f);
    ASSERT_TRUE(SceneManager::LoadScene("AllFields"));
    EXPECT_TRUE(op.failed());
    // One frame is enough for the plain load; the others give the abandoned one time to show up if
    // it were still running.
    engine.StepFrames(5);
    // An operation that failed never becomes done, so code waiting for isDone alone would wait
    // forever.
    EXPECT_FALSE(op.isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "AllFields");
    // Nothing of the abandoned load is left behind.
    for (GameObject* root : engine.RootObjects()) EXPECT_NE(root->name(), "Extra");
}

// Game code can reach what an asynchronous load has built so far (RootObjects lists it) and
// destroy it. The references read for those objects are dropped then, never written into them.
TEST_F(Scenes, ObjectsDestroyedBeforeAnAsyncLoadFinishesTakeTheirReferencesWithThem) {
    // Frames until the objects that hold references are built, and the rest not yet.
    const std::pair<const char*, int> cases[] = {{"AllFields", 1}, {"Broken", 2}};
    for (const auto& [scene, frames] : cases) {
        logs->Clear();
        engine::AsyncOperation op = SceneManager::LoadSceneAsync(scene);
        engine.StepFrames(frames);
        // This check and the next guard the frame counts above: a load already finished, or one
        // with nothing built, would pass without testing anything.
        ASSERT_FALSE(op.isDone()) << scene;
        ASSERT_FALSE(engine.RootObjects().empty()) << scene;
        for (GameObject* root : engine.RootObjects()) GameObject::Destroy(root);
        for (int frame = 0; frame < 20 && !op.isDone(); ++frame) engine.Step();
        EXPECT_TRUE(op.isDone()) << scene;
        // The load still finishes and switches, though the objects it had built were destroyed on
        // the way.
        EXPECT_EQ(SceneManager::GetActiveScene().name, scene);
        // Broken.json's Ghost (destroyed) names objects that do not exist; nobody is told.
        EXPECT_EQ(logs->CountContaining(LogLevel::Error, "no object"), 0) << scene;
        EXPECT_EQ(logs->CountContaining(LogLevel::Error, "has no"), 0) << scene;
    }
}

}  // namespace

// Templates and assets sit beside the scenes folder however the folder is written.
TEST(ContentPaths, TemplatesAndAssetsAreFoundBesideTheScenesFolder) {
    // The path is tidied before its parent is taken: "scenes/../levels" becomes "levels", so the
    // neighbour is still /srv/game/templates. For "." the parent has to be written as "..".
    const struct {
        const char* scenes;
        const char* templates;
    } cases[] = {
        {"content/scenes", "content/templates"},
        {"content/scenes/", "content/templates"},
        {"content/scenes/.", "content/templates"},
        {".", "../templates"},
        {"./", "../templates"},
        {"scenes", "templates"},
        {"/srv/game/scenes", "/srv/game/templates"},
        {"/srv/game/scenes/../levels", "/srv/game/templates"},
    };
    for (const auto& c : cases) {
        engine::ContentPaths::SetScenesDirectory(c.scenes);
        EXPECT_EQ(engine::ContentPaths::TemplatesDirectory(), c.templates) << c.scenes;
        // Swaps the last "templates", nine letters long, for "assets", so "content/templates"
        // becomes "content/assets".
        EXPECT_EQ(engine::ContentPaths::AssetsDirectory(),
                  std::string(c.templates)
                      .replace(std::string(c.templates).rfind("templates"), 9, "assets"))
            << c.scenes;
    }
    // There is no fixture here to restore the paths, and they are shared by the whole process.
    engine::ContentPaths::Reset();
}

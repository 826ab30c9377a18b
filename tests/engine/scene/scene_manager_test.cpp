#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "tests/engine/scene/test_components.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::SceneManager;
using namespace scenetest;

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
    engine::Ref<GameObject> clock = GameObject::Find("Clock");
    ASSERT_TRUE(clock);
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject::DontDestroyOnLoad(keeper);
    engine.StepSeconds(0.5);
    EXPECT_GT(Ticker::routineTicks, 3);
    EXPECT_GT(Ticker::invokeTicks, 3);

    ASSERT_TRUE(SceneManager::LoadScene("Second"));
    EXPECT_TRUE(clock);  // not before the frame ends
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    Recorder::Events().clear();
    engine.Step();
    EXPECT_FALSE(clock);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(GameObject::Find("Sign")->GetComponent<ZooLabel>()->text, "second");
    // The old scene runs its last frame, then goes before the new one wakes.
    EXPECT_EQ(Recorder::Events(), (std::vector<std::string>{"Update Clock", "OnDestroy Clock",
                                                            "Awake Sign", "OnEnable Sign"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);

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
        engine.Step();
        EXPECT_EQ(logs->CountContaining(LogLevel::Error, c.error), 1) << c.error;
        EXPECT_EQ(logs->Messages(LogLevel::Error).size(), 1u) << c.error;
        EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
        EXPECT_TRUE(GameObject::Find("Clock")) << c.error;
    }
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
    EXPECT_LT(seen.front(), seen.back());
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
    ASSERT_GT(op.progress(), 0.0f);
    ASSERT_TRUE(SceneManager::LoadScene("AllFields"));
    EXPECT_TRUE(op.failed());
    engine.StepFrames(5);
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
        ASSERT_FALSE(op.isDone()) << scene;
        ASSERT_FALSE(engine.RootObjects().empty()) << scene;
        for (GameObject* root : engine.RootObjects()) GameObject::Destroy(root);
        for (int frame = 0; frame < 20 && !op.isDone(); ++frame) engine.Step();
        EXPECT_TRUE(op.isDone()) << scene;
        EXPECT_EQ(SceneManager::GetActiveScene().name, scene);
        // Broken.json's Ghost (destroyed) names objects that do not exist; nobody is told.
        EXPECT_EQ(logs->CountContaining(LogLevel::Error, "no object"), 0) << scene;
        EXPECT_EQ(logs->CountContaining(LogLevel::Error, "has no"), 0) << scene;
    }
}

}  // namespace

// Templates and assets sit beside the scenes folder however the folder is written.
TEST(ContentPaths, TemplatesAndAssetsAreFoundBesideTheScenesFolder) {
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
        EXPECT_EQ(engine::ContentPaths::AssetsDirectory(),
                  std::string(c.templates)
                      .replace(std::string(c.templates).rfind("templates"), 9, "assets"))
            << c.scenes;
    }
    engine::ContentPaths::Reset();
}

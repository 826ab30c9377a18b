#include <gtest/gtest.h>

#include <map>

#include "engine/core/engine.h"

using namespace engine;

namespace {

std::vector<std::string>* g_events = nullptr;

class Recorder : public Component {
    TRIFORM_COMPONENT(Recorder)
    std::string label = "r";
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* what) {
        if (g_events) g_events->push_back(label + ":" + what);
    }
};

TRIFORM_DEFINE_TYPE(Recorder, t) {}

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
    Engine engine;
};

TEST_F(LifecycleTest, OrderOverTwoFramesAndDestroy) {
    GameObject* o = GameObject::Create("A");
    o->AddComponent<Recorder>();
    EXPECT_EQ(events, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    engine.Step();
    engine.Step();
    GameObject::Destroy(o);
    engine.Step();
    EXPECT_EQ(events,
              (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:Update",
                                        "r:LateUpdate", "r:Update", "r:LateUpdate", "r:Update",
                                        "r:LateUpdate", "r:OnDisable", "r:OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndDisabledGetsNoUpdate) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C");
    child->transform().SetParent(&parent->transform());
    parent->SetActive(false);
    auto* r = child->AddComponent<Recorder>();
    EXPECT_TRUE(events.empty());
    engine.Step();
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    events.clear();
    r->SetEnabled(false);
    engine.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"r:OnDisable"}));
    events.clear();
    r->SetEnabled(true);
    engine.Step();
    EXPECT_EQ(events,
              (std::vector<std::string>{"r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(LifecycleTest, FindSeesActiveObjectsOnlyAndHandlesEmptyAfterDestroy) {
    GameObject* a = GameObject::Create("Enemy1");
    a->SetTag("Enemy");
    GameObject* child = GameObject::Create("Gun");
    child->transform().SetParent(&a->transform());
    Ref<GameObject> handle(a);
    Ref<Recorder> comp(child->AddComponent<Recorder>());
    EXPECT_EQ(GameObject::Find("Enemy1"), a);
    EXPECT_EQ(GameObject::Find("Enemy1/Gun"), child);
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), a);
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("Enemy1"), nullptr);
    EXPECT_EQ(GameObject::Find("Enemy1/Gun"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr);
    a->SetActive(true);
    GameObject::Destroy(a);
    EXPECT_TRUE(handle);  // takes effect at the end of the frame
    engine.Step();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(comp);
    EXPECT_EQ(GameObject::Find("Enemy1"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyCountsGameTime) {
    GameObject* a = GameObject::Create("A");
    Ref<GameObject> h(a);
    GameObject::Destroy(a, 0.5f);
    engine.StepSeconds(0.45);
    EXPECT_TRUE(h);
    engine.SetTimeScale(0);
    engine.StepFrames(100);
    EXPECT_TRUE(h);
    engine.SetTimeScale(1);
    engine.StepSeconds(0.1);
    EXPECT_FALSE(h);
}

class Early : public Component {
    TRIFORM_COMPONENT(Early)
    void Start() override { g_events->push_back("early"); }
};
TRIFORM_DEFINE_TYPE(Early, t) {
    t.ExecutionOrder(-100);
}
class Late : public Component {
    TRIFORM_COMPONENT(Late)
    void Start() override { g_events->push_back("late"); }
};
TRIFORM_DEFINE_TYPE(Late, t) {}

TEST_F(LifecycleTest, ExecutionOrderDecidesWhoStartsFirst) {
    GameObject::Create("L")->AddComponent<Late>();
    GameObject::Create("E")->AddComponent<Early>();
    engine.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"early", "late"}));
}

int g_resets = 0;
// Systems made inside a phase (a first lookup from another system) are put in by their order;
// every system still runs once in each phase of a frame.
std::map<std::string, int>* g_phaseCalls = nullptr;
struct EarlySystem : EngineSystem {
    int Order() const override { return -10; }
    void EndOfFrame() override { ++(*g_phaseCalls)["early"]; }
};
struct MiddleSystem : EngineSystem {
    void EndOfFrame() override { ++(*g_phaseCalls)["middle"]; }
};
struct LateSystem : EngineSystem {
    int Order() const override { return 10; }
    void EndOfFrame() override {
        ++(*g_phaseCalls)["late"];
        Engine::Get().System<EarlySystem>();  // goes in before every other system
    }
};

TEST(EngineSystems, ASystemMadeDuringAPhaseMakesNoOtherRunTwice) {
    std::map<std::string, int> calls;
    g_phaseCalls = &calls;
    {
        Engine engine;
        engine.System<MiddleSystem>();
        engine.System<LateSystem>();
        engine.Step();
        EXPECT_EQ(calls, (std::map<std::string, int>{{"late", 1}, {"middle", 1}}));
        engine.Step();
        EXPECT_EQ(calls, (std::map<std::string, int>{{"early", 1}, {"late", 2}, {"middle", 2}}));
    }
    g_phaseCalls = nullptr;
}

TEST(SingletonsTest, EveryEngineStartsFromClearedSingletons) {
    g_resets = 0;
    Singletons::Register("Counter", [] { ++g_resets; });
    { Engine e; }
    EXPECT_EQ(g_resets, 2);  // at start and at the end
}

}  // namespace

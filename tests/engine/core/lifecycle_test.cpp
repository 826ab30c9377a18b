/*
 * Checks when the engine calls components, finds objects, destroys them and runs its systems. Most
 * tests use the LifecycleTest fixture, which owns an engine and a list of events; Recorder
 * components write to that list through g_events as frames are stepped. The system tests make
 * their own Engine in an inner scope and record through other globals, which are set before the
 * scope and cleared after it. Expected lists are compared whole, so an extra, missing or misplaced
 * call fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/core/engine.h"

using namespace engine;

namespace {

// Components are made by the engine and get no reference to the fixture, so they reach its list
// through this pointer. It is null between tests, and Note then records nothing.
std::vector<std::string>* g_events = nullptr;

// Writes each lifecycle call down as label:call, for example r:Awake, so one list shows the order.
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
    // TearDown runs before the fixture's members are destroyed, so calls Recorder may get while
    // the engine shuts down are not recorded.
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    // Declared before the engine, so it is destroyed after it.
    std::vector<std::string> events;
    Engine engine;
};

// Awake and OnEnable run inside AddComponent, but Start waits for the first step. Destroy is asked
// for before the third step, which still gives the object its Update and LateUpdate and then ends
// with OnDisable and OnDestroy.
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
    // Switched off before the component is added: the child is inactive through its parent, so
    // even Awake is held back until the parent is switched on.
    parent->SetActive(false);
    auto* r = child->AddComponent<Recorder>();
    EXPECT_TRUE(events.empty());
    engine.Step();
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    events.clear();
    // No step has run since the activation, so Start is still owed. It comes in the first step
    // after the component is enabled again, while Awake is not repeated.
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
    // The kept-list forms replace what the lists held.
    std::vector<GameObject*> tagged{child, child};
    engine.FindGameObjectsWithTag("Enemy", tagged);
    EXPECT_EQ(tagged, std::vector<GameObject*>{a});
    std::vector<Recorder*> found{nullptr};
    engine.FindObjectsOfType(found);
    EXPECT_EQ(found, std::vector<Recorder*>{comp.Get()});
    // Switching the parent off hides the child's path as well, though the child itself was not
    // touched.
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("Enemy1"), nullptr);
    EXPECT_EQ(GameObject::Find("Enemy1/Gun"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr);
    engine.FindGameObjectsWithTag("Enemy", tagged);
    EXPECT_TRUE(tagged.empty());
    a->SetActive(true);
    GameObject::Destroy(a);
    EXPECT_TRUE(handle);  // takes effect at the end of the frame
    // The component sits on the child, so its handle going empty shows that destroying the parent
    // takes the children along.
    engine.Step();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(comp);
    EXPECT_EQ(GameObject::Find("Enemy1"), nullptr);
}

// A tag search answers in creation order however the tags were given, follows tags that
// change and objects that go, and still finds objects of the default tag.
TEST_F(LifecycleTest, TagSearchesKeepCreationOrderAsTagsChangeAndObjectsGo) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    // Tagged in the order C, A, while the search must answer A, C.
    c->SetTag("Enemy");
    a->SetTag("Enemy");
    b->SetTag("Player");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{a, c}));
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), a);
    b->SetTag("Enemy");
    // Back to the default tag: A has to leave the Enemy results and still be found as Untagged.
    a->SetTag("Untagged");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{b, c}));
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Player").empty());
    EXPECT_EQ(GameObject::FindWithTag("Untagged"), a);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Nobody").empty());

    GameObject::Destroy(b);
    engine.Step();
    GameObject* d = GameObject::Create("D");
    d->SetTag("Enemy");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{c, d}));
    // A is tagged last but was created first, so it goes to the front of the list.
    a->SetTag("Enemy");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{a, c, d}));
}

// The version a kept search is checked against moves with every change a search would see, and
// with nothing else.
TEST_F(LifecycleTest, ObjectsVersionMovesWithWhatSearchesSee) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child");
    child->transform().SetParent(&parent->transform());
    Recorder* kept = child->AddComponent<Recorder>();
    // Runs Start for the new component, so the first case below measures an ordinary frame.
    engine.Step();
    // The cases run in order, each on the state the one before left. A destroy counts twice, once
    // when asked for and once when the next step carries it out. Tags and enabled components do
    // not move the version, so it says nothing about whether a search by tag is still good.
    const struct {
        const char* what;
        std::function<void()> change;
        bool seen;
    } cases[] = {
        {"a frame", [&] { engine.Step(); }, false},
        {"a move",
         [&] {
             parent->transform().SetPosition({1, 2, 3});
         },
         false},
        {"a tag", [&] { child->SetTag("Enemy"); }, false},
        {"a component switched off", [&] { kept->SetEnabled(false); }, false},
        {"an object made", [&] { GameObject::Create("More"); }, true},
        {"a component added", [&] { parent->AddComponent<Recorder>(); }, true},
        {"a parent switched off", [&] { parent->SetActive(false); }, true},
        {"a parent switched on", [&] { parent->SetActive(true); }, true},
        {"a destroy asked for", [&] { GameObject::Destroy(child); }, true},
        {"the destroy done", [&] { engine.Step(); }, true},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = engine.objectsVersion();
        c.change();
        EXPECT_EQ(engine.objectsVersion() != before, c.seen) << c.what;
    }
    Recorder* last = parent->AddComponent<Recorder>();
    engine.Step();
    // Taken after the add and a step, so the difference can come only from the destroy.
    const std::uint64_t before = engine.objectsVersion();
    GameObject::Destroy(last);
    engine.Step();
    EXPECT_NE(engine.objectsVersion(), before) << "a component destroyed";
}

TEST_F(LifecycleTest, DelayedDestroyCountsGameTime) {
    GameObject* a = GameObject::Create("A");
    Ref<GameObject> h(a);
    GameObject::Destroy(a, 0.5f);
    engine.StepSeconds(0.45);
    EXPECT_TRUE(h);
    // With the time scale at 0, a hundred frames add no game time and the object stays at 0.45 of
    // its 0.5 s. The last 0.1 s takes it past the delay.
    engine.SetTimeScale(0);
    engine.StepFrames(100);
    EXPECT_TRUE(h);
    engine.SetTimeScale(1);
    engine.StepSeconds(0.1);
    EXPECT_FALSE(h);
}

// Notes the frame in which a Wait and an Invoke of the same delay fall due.
class DueFrames : public Component {
    TRIFORM_COMPONENT(DueFrames)
    std::uint64_t waited = 0, invoked = 0;
    // The frame is noted when the routine resumes, to be compared with the one Invoked notes.
    Routine WaitFor(float delay) {
        co_await Wait(delay);
        waited = Time::frameCount();
    }
    void Invoked() { invoked = Time::frameCount(); }
};
TRIFORM_DEFINE_TYPE(DueFrames, t) {
    // Invoke is given the method as text, so the name here must match the one the test passes.
    t.Method("Invoked", &DueFrames::Invoked);
}

TEST_F(LifecycleTest, DelayedDestroyFallsDueInTheFrameOfAWaitOfTheSameDelay) {
    struct Case {
        float delay;
        float scale;
        std::uint64_t frame;  // at 60 Hz, counted from when all three were asked for
    };
    // Frames are delay x 60 / scale: 0.1 s is 6, and 0.2 s at half speed is 24. As floats these
    // delays lie slightly above their decimal values, so an exact comparison with summed frame
    // times could fall due one frame late. All three timers have to agree on the exact frame.
    const Case cases[] = {{0.1f, 1, 6}, {0.3f, 1, 18}, {1.1f, 1, 66}, {0.2f, 0.5f, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delay << " s at time scale " << c.scale);
        engine.SetTimeScale(c.scale);
        // The engine's frame count runs on from case to case, so each case measures from its own
        // start.
        const std::uint64_t start = Time::frameCount();
        auto* timers = GameObject::Create("Timers")->AddComponent<DueFrames>();
        timers->StartRoutine(timers->WaitFor(c.delay));
        timers->Invoke("Invoked", c.delay);
        Ref<GameObject> doomed(GameObject::Create("Doomed"));
        GameObject::Destroy(doomed.Get(), c.delay);
        std::uint64_t destroyed = 0;
        // The bound ends the loop if the object is never destroyed; destroyed then stays 0 and the
        // check below fails. The loop also stops at the destroy, so a Wait or Invoke that is later
        // than it would be caught.
        for (int i = 0; i < 200 && !destroyed; ++i) {
            engine.Step();
            if (!doomed) destroyed = Time::frameCount();
        }
        EXPECT_EQ(timers->waited - start, c.frame);
        EXPECT_EQ(timers->invoked - start, c.frame);
        EXPECT_EQ(destroyed - start, c.frame);
        // Destroy takes effect in a step, so this one clears the timers away before the next case.
        GameObject::Destroy(&timers->gameObject());
        engine.Step();
    }
}

class Early : public Component {
    TRIFORM_COMPONENT(Early)
    void Start() override { g_events->push_back("early"); }
};
TRIFORM_DEFINE_TYPE(Early, t) {
    // A lower order starts earlier, and -100 puts Early ahead of Late, which keeps the default.
    t.ExecutionOrder(-100);
}
class Late : public Component {
    TRIFORM_COMPONENT(Late)
    void Start() override { g_events->push_back("late"); }
};
TRIFORM_DEFINE_TYPE(Late, t) {}

TEST_F(LifecycleTest, ExecutionOrderDecidesWhoStartsFirst) {
    // Late is made first, so creation order alone would give the opposite result.
    GameObject::Create("L")->AddComponent<Late>();
    GameObject::Create("E")->AddComponent<Early>();
    engine.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"early", "late"}));
}

// A listed class, a listed subclass, and a subclass with no table of its own (its Type() is
// the base's): searches by class must answer as dynamic_cast does, however often they ask.
class Shape : public Component {
    TRIFORM_COMPONENT(Shape)
};
TRIFORM_DEFINE_TYPE(Shape, t) {}
class Round : public Shape {
    TRIFORM_COMPONENT(Round)
};
TRIFORM_DEFINE_TYPE_BASE(Round, Shape, t) {}
// It has neither macro, so its Type() alone cannot tell it from Shape; a search for Unlisted must
// also look at the real class.
class Unlisted : public Shape {};

TEST_F(LifecycleTest, ComponentSearchesByClassFindSubclassesAndOnlyThem) {
    GameObject* round = GameObject::Create("round");
    Round* r = round->AddComponent<Round>();
    GameObject* plain = GameObject::Create("plain");
    Shape* s = plain->AddComponent<Shape>();
    GameObject* bare = GameObject::Create("bare");
    Unlisted* u = bare->AddComponent<Unlisted>();
    // The second pass repeats each search, so an answer remembered from the first has to be right
    // as well.
    for (int ask = 0; ask < 2; ++ask) {
        SCOPED_TRACE(ask);
        EXPECT_EQ(round->GetComponent<Shape>(), r);
        EXPECT_EQ(round->GetComponent<Round>(), r);
        EXPECT_EQ(plain->GetComponent<Shape>(), s);
        EXPECT_EQ(plain->GetComponent<Round>(), nullptr);
        EXPECT_EQ(bare->GetComponent<Shape>(), u);
        EXPECT_EQ(bare->GetComponent<Round>(), nullptr);
        EXPECT_EQ(bare->GetComponent<Unlisted>(), u);
        EXPECT_EQ(plain->GetComponent<Unlisted>(), nullptr) << "told apart from its base";
        EXPECT_EQ(round->GetComponent<Unlisted>(), nullptr);
        EXPECT_EQ(plain->GetComponent<Recorder>(), nullptr);
        // One object of each kind: Round and Unlisted count as Shape beside the plain one.
        EXPECT_EQ(engine.FindObjectsOfType<Shape>().size(), 3u);
        EXPECT_EQ(engine.FindObjectsOfType<Round>(), std::vector<Round*>{r});
    }
}

int g_resets = 0;
// Systems made inside a phase (a first lookup from another system) are put in by their order;
// every system still runs once in each phase of a frame.
std::map<std::string, int>* g_phaseCalls = nullptr;
// Its order puts it at the front of the walk, so adding it moves the systems already there back by
// one place.
struct EarlySystem : EngineSystem {
    SystemOrder Order() const override { return SystemOrder::ScriptInput; }
    void EndOfFrame() override { ++(*g_phaseCalls)["early"]; }
};
struct MiddleSystem : EngineSystem {
    SystemOrder Order() const override { return SystemOrder::Ui; }
    void EndOfFrame() override { ++(*g_phaseCalls)["middle"]; }
};
struct LateSystem : EngineSystem {
    SystemOrder Order() const override { return SystemOrder::Autoplay; }
    void EndOfFrame() override {
        ++(*g_phaseCalls)["late"];
        // Asked for in every frame, but made in the first alone: the second step counts early
        // once.
        Engine::Get().System<EarlySystem>();  // goes in before every other system
    }
};

// In the first step, middle runs, then late makes EarlySystem at the front. A walk by plain index
// would now meet late again at the next place; the count of 1 rules that out. The new system
// misses that phase and first runs in the second step.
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

// Each probe notes its PreUpdate and FixedStep; the physics one makes two more systems in the
// middle of the input step, one placed before it and one after.
std::vector<std::string>* g_walk = nullptr;
// The order is a template argument, so each place gives a separate type, and the small structs
// below let System make them without arguments.
template <SystemOrder Place>
struct Probe : EngineSystem {
    explicit Probe(std::string name) : name_(std::move(name)) {}
    SystemOrder Order() const override { return Place; }
    void PreUpdate() override { g_walk->push_back(name_ + " input"); }
    void FixedStep(float) override { g_walk->push_back(name_ + " physics"); }
    std::string name_;
};
struct AudioProbe : Probe<SystemOrder::Audio> {
    AudioProbe() : Probe("audio") {}
};
struct BotProbe : Probe<SystemOrder::Autoplay> {
    BotProbe() : Probe("bot") {}
};
struct ScriptProbe : Probe<SystemOrder::ScriptInput> {
    ScriptProbe() : Probe("script") {}
};
struct PhysicsProbe : Probe<SystemOrder::Physics> {
    PhysicsProbe() : Probe("physics") {}
    void PreUpdate() override {
        // The base call notes this probe's own input first; the two new systems are made after
        // that, while the input walk is still under way.
        Probe::PreUpdate();
        Engine::Get().System<AudioProbe>();
        Engine::Get().System<BotProbe>();
    }
};

TEST(EngineSystems, StepsGoBySystemOrderAndANewcomerJoinsAfterTheWalk) {
    std::vector<std::string> walk;
    g_walk = &walk;
    {
        Engine engine;
        engine.System<PhysicsProbe>();
        engine.System<ScriptProbe>();  // made last, walked first
        engine.Step();
        // Audio and bot are missing from the input walk that made them, yet they take part in the
        // physics walk of the same step, each at its own place: audio before physics, bot after
        // it.
        EXPECT_EQ(walk,
                  (std::vector<std::string>{"script input", "physics input", "script physics",
                                            "audio physics", "physics physics", "bot physics"}));
    }
    g_walk = nullptr;
}

TEST(SingletonsTest, EveryEngineStartsFromClearedSingletons) {
    g_resets = 0;
    // The registered function is the engine's way to clear a singleton; here it only counts how
    // often it is called.
    Singletons::Register("Counter", [] { ++g_resets; });
    { Engine e; }
    EXPECT_EQ(g_resets, 2);  // at start and at the end
}

}  // namespace

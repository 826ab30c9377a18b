#include "engine/scene/instantiate.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/scene/object_builder.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/test_components.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using namespace engine::test;

// The members are built in this order, so the fixture content is in place before the engine starts
// and the log is captured from then on.
class Copies : public ::testing::Test {
  protected:
    FixtureContent content;
    engine::Engine engine;
    engine::ScopedLogCapture logs;
};

// The crate must have a child named Lid, since the result of Find is dereferenced unchecked. A
// failed ASSERT leaves just this function, and the calling test carries on.
void ExpectPointsIntoItself(GameObject* crate) {
    ASSERT_NE(crate, nullptr);
    GameObject& lid = crate->transform().Find("Lid")->gameObject();
    auto* label = crate->GetComponent<ZooLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "crate");
    EXPECT_EQ(label->buddy.Get(), &lid);
    EXPECT_EQ(label->spinner.Get(), lid.GetComponent<ZooSpinner>());
    EXPECT_EQ(lid.GetComponent<ZooLabel>()->buddy.Get(), crate);
    EXPECT_FLOAT_EQ(lid.GetComponent<ZooSpinner>()->rate, 2.0f);
}

TEST_F(Copies, TemplateCopiesAreActiveAtTheirPoseAndReferToThemselves) {
    engine::Template crate = engine::Template::Load("Crate");
    ASSERT_TRUE(crate);
    // The pose passed here replaces the template's own, while b, made without one, keeps the
    // position (0, 1, 0) from the file.
    GameObject* a = engine::Instantiate(crate, Vector3(3, 0, 0), Quaternion::Euler(0, 90, 0));
    GameObject* b = engine::Instantiate(crate);
    ExpectPointsIntoItself(a);
    ExpectPointsIntoItself(b);
    // Two copies must not share a lid; each label points at the one in its own tree.
    EXPECT_NE(a->GetComponent<ZooLabel>()->buddy.Get(), b->GetComponent<ZooLabel>()->buddy.Get());
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->tag(), "Building");
    EXPECT_EQ(a->transform().position(), Vector3(3, 0, 0));
    EXPECT_NEAR(a->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(b->transform().position(), Vector3(0, 1, 0));  // the template's own

    // A template that is switched off gives copies that are off and have not woken.
    GameObject* dormant =
        engine::Instantiate(engine::Template::Load("Dormant"), Vector3(), Quaternion());
    ASSERT_NE(dormant, nullptr);
    EXPECT_FALSE(dormant->activeSelf());
    EXPECT_TRUE(Recorder::Events().empty());

    // An empty template gives null instead of a crash, and loading an unknown name gives an empty
    // template. The two errors counted next are all that this test has logged so far.
    EXPECT_EQ(engine::Instantiate(engine::Template()), nullptr);
    EXPECT_FALSE(engine::Template::Load("NoSuchTemplate"));
    EXPECT_EQ(logs->Messages(LogLevel::Error).size(), 2u);

    // A template that contains itself gets one level and an error, not endless copies.
    logs->Clear();
    GameObject* tree = engine::Instantiate(engine::Template::Load("Tree"));
    ASSERT_NE(tree, nullptr);
    // The root and its child Branch are made, but the Tree that would go below Branch is refused.
    // The error shows the path Tree/Branch/Tree where the recursion was stopped.
    EXPECT_EQ(tree->transform().childCount(), 1);
    EXPECT_EQ(tree->transform().GetChild(0)->childCount(), 0);
    EXPECT_EQ(
        logs->Messages(LogLevel::Error),
        std::vector<std::string>{"Tree.json: Tree/Branch/Tree: template 'Tree' contains itself"});
}

}  // namespace

// Makes a crate of its own as it wakes: a copy made while another copy is being woken.
class CrateInAwake : public engine::Component {
    TRIFORM_COMPONENT(CrateInAwake)
    static inline GameObject* made = nullptr;
    void Awake() override { made = engine::Instantiate(engine::Template::Load("Crate")); }
};
TRIFORM_DEFINE_TYPE(CrateInAwake, t) {
    (void)t;
}

namespace {

TEST_F(Copies, ACopyMadeWhileAnotherWakesIsBuiltApartFromIt) {
    engine::TypeRegistry::Add<CrateInAwake>();
    CrateInAwake::made = nullptr;
    GameObject* maker = engine::Instantiate(engine::Template::Load("CrateMaker"));
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(maker->activeInHierarchy());
    ExpectPointsIntoItself(CrateInAwake::made);
    // The rest of the first copy still wakes after the second was made.
    EXPECT_EQ(Recorder::Events(), (std::vector<std::string>{"Awake Child", "OnEnable Child"}));
    // The next copies are built in the room those two used, and refer into themselves alike.
    for (int i = 0; i < 3; ++i)
        ExpectPointsIntoItself(engine::Instantiate(engine::Template::Load("Crate")));
    EXPECT_TRUE(logs->Messages(LogLevel::Error).empty());
}

// A kept index forgets its paths on Clear (or Forget) and takes its old entries for the next
// build; the first object of a path stays either way.
TEST_F(Copies, AKeptPathIndexReusesItsEntries) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    engine::detail::PathIndex index;
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        if (kept) index.Reserve(2);
        index.Add("Crate", a);
        index.Add("Crate", b);
        index.Add("Crate/Lid/a path longer than the room a short text has inline", b);
        EXPECT_EQ(index.Find("Crate"), a);
        EXPECT_EQ(index.Find("Crate/Lid/a path longer than the room a short text has inline"), b);
        index.Clear();
        EXPECT_EQ(index.Find("Crate"), nullptr);
        index.Add("Lid", b);
        EXPECT_EQ(index.Find("Lid"), b);
        EXPECT_EQ(index.Find("Crate"), nullptr);
        index.Clear();
    }
    // Forgotten paths are gone as well; the next build at one takes it afresh, first one first.
    index.Add("Crate", a);
    index.Forget();
    EXPECT_EQ(index.Find("Crate"), nullptr);
    index.Add("Crate", b);
    index.Add("Crate", a);
    EXPECT_EQ(index.Find("Crate"), b);
}

// Two objects of a copy at one path: a reference takes the one built first, whether that is a
// plain child or the root of a template copy inside it.
TEST_F(Copies, AReferenceTakesTheFirstObjectBuiltAtItsPath) {
    GameObject* twins = engine::Instantiate(engine::Template::Load("Twins"));
    ASSERT_NE(twins, nullptr);
    ASSERT_EQ(twins->transform().childCount(), 4);
    GameObject* child[4];
    for (int i = 0; i < 4; ++i) child[i] = &twins->transform().GetChild(i)->gameObject();
    EXPECT_EQ(twins->GetComponent<ZooLabel>()->buddy.Get(), child[0]);
    EXPECT_EQ(child[0]->GetComponent<ZooLabel>()->buddy.Get(), child[2]);
    ExpectPointsIntoItself(child[1]);
    ExpectPointsIntoItself(child[2]);
    EXPECT_TRUE(logs->Messages(LogLevel::Error).empty());
}

TEST_F(Copies, ASceneObjectCanBeATemplateCopyThatTheSceneRefersInto) {
    ASSERT_TRUE(engine::SceneManager::LoadScene("TemplateUse"));
    engine.Step();
    EXPECT_TRUE(logs->Messages(LogLevel::Error).empty());
    GameObject* crate = GameObject::Find("Crate2");
    // The scene gives the copy its own name and position, and the references inside it must still
    // hold.
    ExpectPointsIntoItself(crate);
    EXPECT_EQ(crate->transform().position(), Vector3(5, 0, 0));
    // A reference from outside can reach into a copy by path, so the copy's children must exist
    // when the scene's references are set.
    EXPECT_EQ(GameObject::Find("Pointer")->GetComponent<ZooLabel>()->buddy.Get(),
              GameObject::Find("Crate2/Lid"));
}

TEST_F(Copies, ALiveCopyTakesFieldsAndPointsInsideReferencesIntoTheCopy) {
    GameObject* world = GameObject::Create("World");
    GameObject* tank = GameObject::Create("Tank");
    GameObject* turret = GameObject::Create("Turret");
    GameObject* hatch = GameObject::Create("Hatch");
    turret->transform().SetParent(&tank->transform(), false);
    turret->transform().SetLocalPosition(Vector3(0, 2, 0));
    hatch->transform().SetParent(&turret->transform(), false);
    hatch->SetActive(false);
    auto* spinner = turret->AddComponent<ZooSpinner>();
    spinner->rate = 9;
    spinner->SetEnabled(false);
    auto* label = tank->AddComponent<ZooLabel>();
    label->text = "tank";
    // These two point inside the tank and must move to the copy. outward, below, points at an
    // object that is not copied and must stay as it is.
    label->buddy = turret;
    label->spinner = spinner;
    auto* outward = turret->AddComponent<ZooLabel>();
    outward->buddy = world;
    auto* zoo = tank->AddComponent<FieldZoo>();
    // Without a name the material could not be found again by a lookup, so the copy has to share
    // the pointer itself.
    zoo->material = std::make_shared<Tint>();  // made in code: no name, not in the database
    zoo->stops.resize(2);
    // This reference sits in a record inside a list, so the copy has to follow references at any
    // such depth, not just direct fields.
    zoo->stops[1].marker = hatch;
    // One list mixes an outside and an inside target: world stays, and tank, the root itself,
    // becomes the copy.
    zoo->targets = {world, tank};

    GameObject* copy = engine::Instantiate(*tank, Vector3(10, 0, 0), Quaternion());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, tank);
    GameObject& copiedTurret = copy->transform().Find("Turret")->gameObject();
    auto* copiedLabel = copy->GetComponent<ZooLabel>();
    EXPECT_EQ(copiedLabel->text, "tank");
    EXPECT_EQ(copiedLabel->buddy.Get(), &copiedTurret);
    EXPECT_EQ(copiedLabel->spinner.Get(), copiedTurret.GetComponent<ZooSpinner>());
    EXPECT_FLOAT_EQ(copiedTurret.GetComponent<ZooSpinner>()->rate, 9.0f);
    EXPECT_FALSE(copiedTurret.GetComponent<ZooSpinner>()->enabled());
    EXPECT_EQ(copiedTurret.GetComponent<ZooLabel>()->buddy.Get(), world);
    // The copy's root is at x = 10 and the turret keeps its local height of 2, which gives (10, 2,
    // 0).
    EXPECT_EQ(copiedTurret.transform().position(), Vector3(10, 2, 0));
    GameObject& copiedHatch = copy->transform().Find("Turret/Hatch")->gameObject();
    EXPECT_FALSE(copiedHatch.activeSelf());
    auto* copiedZoo = copy->GetComponent<FieldZoo>();
    EXPECT_EQ(copiedZoo->material, zoo->material);
    ASSERT_EQ(copiedZoo->stops.size(), 2u);
    EXPECT_EQ(copiedZoo->stops[1].marker.Get(), &copiedHatch);
    // Elements keep their order, and just the one inside the tree is replaced.
    EXPECT_EQ(copiedZoo->targets, (std::vector<engine::Ref<GameObject>>{world, copy}));
    // The original is untouched.
    EXPECT_EQ(label->buddy.Get(), turret);
    EXPECT_EQ(tank->transform().position(), Vector3(0, 0, 0));
    EXPECT_TRUE(logs->Messages(LogLevel::Error).empty());

    // Destroying the original leaves the copy whole.
    GameObject::Destroy(tank);
    // The step lets the destruction take effect before the copy's reference is tested. A buddy
    // left pointing at the original turret would show up here.
    engine.Step();
    EXPECT_TRUE(copiedLabel->buddy);
}

// The mistakes in a template file are told with its first copy, not again with every copy.
TEST_F(Copies, ATemplatesMistakesAreReportedOnce) {
    engine::Template faulty = engine::Template::Load("Faulty");
    ASSERT_TRUE(faulty);
    // The mistakes do not stop a copy from being made, so all three must succeed.
    for (int i = 0; i < 3; ++i) ASSERT_NE(engine::Instantiate(faulty), nullptr);
    EXPECT_EQ(logs->CountContaining(LogLevel::Error, "Faulty.json: Faulty: field 'text'"), 1);
    EXPECT_EQ(logs->CountContaining(LogLevel::Error, "no object 'Faulty/Nowhere'"), 1);
    // One bad field and one missing object make two errors in all, not two for each of the three
    // copies.
    EXPECT_EQ(logs->Messages(LogLevel::Error).size(), 2u);
}

}  // namespace

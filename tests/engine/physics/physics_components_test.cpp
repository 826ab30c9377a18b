/*
 * Runs colliders, rigidbodies and character movers as components inside whole engine frames and
 * compares the trigger calls they receive with exact, ordered lists. Make puts a Recorder beside
 * each collider, the Recorders append to one shared list, and Run clears that list, steps the
 * engine and returns what was added. An expectation therefore covers just the frames of its own
 * Run, and a Run whose result is ignored throws its calls away. Tests change fields or transforms
 * between Runs and expect the physics world to follow at the next step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/json_value.h"
#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/field_traits.h"

namespace engine {
namespace {

// One list for all Recorders, so the order of calls across different objects is kept. It outlives
// each test, which is why the fixture's constructor empties it.
std::vector<std::string> g_heard;

// Writes down every trigger call it gets: "<own object> enter <other>:<other's tag>".
class Recorder : public Component {
    TRIFORM_COMPONENT(Recorder)
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        g_heard.push_back(name() + " enter " + other.name() + ":" + other.tag());
        // Called after the line is written, so a handler that switches something off cannot remove
        // the call that triggered it from the record.
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        g_heard.push_back(name() + " exit " + other.name() + ":" + other.tag());
    }
};
TRIFORM_DEFINE_TYPE(Recorder, t) {}

using Heard = std::vector<std::string>;

class PhysicsComponents : public ::testing::Test {
  protected:
    PhysicsComponents() { g_heard.clear(); }

    // Makes an object with one collider of type C, at its default size, and a Recorder. The
    // trigger flag and any size a test sets come after AddComponent, when the collider already
    // exists, so tests depend on such late changes being taken up by the next step.
    template <class C>
    C* Make(const std::string& name, Vector3 at, bool trigger = false) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        C* c = o->AddComponent<C>();
        c->isTrigger = trigger;
        o->AddComponent<Recorder>();
        return c;
    }
    // Steps and returns what was heard in those frames.
    Heard Run(int frames = 1) {
        g_heard.clear();
        engine.StepFrames(frames);
        return g_heard;
    }

    Engine engine;
};

TEST_F(PhysicsComponents, EnterAndExitReachEnabledComponentsOfBothSides) {
    auto* pickup = Make<SphereCollider>("Pickup", {0, 0, 0}, true);
    pickup->radius = 1.0f;
    auto* robot = Make<BoxCollider>("Robot", {5, 0, 0});
    robot->gameObject().SetTag("Player");
    // A second, disabled Recorder on the robot. If disabled components were called, each "Robot
    // ..." line would appear twice and the exact comparisons below would fail.
    auto* deaf = robot->gameObject().AddComponent<Recorder>();
    deaf->SetEnabled(false);
    EXPECT_TRUE(Run().empty());

    robot->transform().SetPosition({1.2f, 0, 0});
    // The unit box at 1.2 has its near face at 0.7, inside the radius of 1. Pickup was created
    // first, so its side is called first.
    EXPECT_EQ(Run(), (Heard{"Pickup enter Robot:Player", "Robot enter Pickup:Untagged"}));
    EXPECT_TRUE(Run(30).empty()) << "staying inside says nothing";

    robot->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(Run(), (Heard{"Pickup exit Robot:Player", "Robot exit Pickup:Untagged"}));
    EXPECT_TRUE(Run(5).empty());
}

TEST_F(PhysicsComponents, BoxTriggerSeesASphereCollider) {
    auto* zone = Make<BoxCollider>("KillZone", {0, 0, 0}, true);
    zone->size = {10, 2, 10};
    auto* ball = Make<SphereCollider>("Ball", {0, 5, 0});
    EXPECT_TRUE(Run().empty());
    ball->transform().SetPosition({4, 1.2f, 4});
    EXPECT_EQ(Run(), (Heard{"KillZone enter Ball:Untagged", "Ball enter KillZone:Untagged"}));
    // The zone's top is at 1 and the ball's radius is 0.5: at a height of 1.2 its lowest point is
    // 0.7, inside; at 1.6 it is 1.1, just clear.
    ball->transform().SetPosition({4, 1.6f, 4});
    EXPECT_EQ(Run(), (Heard{"KillZone exit Ball:Untagged", "Ball exit KillZone:Untagged"}));
}

// The gun's range: radius 0 while holstered, 50 when brought out, 0 again.
TEST_F(PhysicsComponents, GrowingAndShrinkingRadiusBringsTargetsInAndOut) {
    auto* gun = Make<SphereCollider>("Gun", {0, 0, 0}, true);
    gun->radius = 0;
    auto* building = Make<BoxCollider>("CommandBuilding", {30, 0, 10});
    building->size = {6, 10, 6};
    building->gameObject().SetTag("Building");
    EXPECT_TRUE(Run(3).empty());

    gun->radius = 50;
    // The building spans x 27 to 33 and z 7 to 13, so its nearest point is about 27.9 from the
    // gun, well within 50.
    EXPECT_EQ(Run(),
              (Heard{"Gun enter CommandBuilding:Building", "CommandBuilding enter Gun:Untagged"}));
    gun->radius = 0;
    EXPECT_EQ(Run(),
              (Heard{"Gun exit CommandBuilding:Building", "CommandBuilding exit Gun:Untagged"}));
    // The object's scale counts too.
    gun->radius = 5;
    // Radius 5 alone falls far short of the building; scaled by 10 it reaches 50 again, so the
    // enter proves that the scale is applied.
    gun->transform().SetLocalScale({10, 10, 10});
    EXPECT_EQ(Run(),
              (Heard{"Gun enter CommandBuilding:Building", "CommandBuilding enter Gun:Untagged"}));
}

// A step takes up only what changed, so every way a script can change a collider or the
// transforms it sits on has to reach the physics world at the next step. Each case starts a
// crate clear of a trigger zone (or, for the zone's own flag, inside a solid one) and makes one
// change that brings the two together.
TEST_F(PhysicsComponents, EveryKindOfChangeReachesTheWorldAtTheNextStep) {
    // Reads a field as a scene file would, through the class's field table.
    auto load = [](Collider& c, const char* field, const char* json) {
        JsonDocument doc;
        std::string error;
        // A failed ASSERT leaves only this lambda, not the test. The case then goes on and fails
        // again where the enter is expected.
        ASSERT_TRUE(JsonDocument::Parse(json, doc, error)) << error;
        LoadContext ctx("case.json");
        ASSERT_TRUE(
            c.Type().FindField(field)->load(static_cast<Component*>(&c), doc.root(), ctx, error))
            << error;
    };
    auto holder = [](const char* name, Vector3 at) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        return &o->transform();
    };
    // One way of changing a crate. build runs when the case's turn comes, so crates of different
    // cases never exist together, and the change it returns is held back until some quiet frames
    // have passed.
    struct Case {
        const char* what;
        // Given the zone's place, makes the crate and returns the change.
        std::function<std::function<void()>(SphereCollider& zone, Vector3 at)> build;
    };
    // Every case works against a zone of radius 1 at `at`. The crate has to start with no part of
    // it within 1 of that point, or with something switched off, and one change must bring it
    // within reach.
    const std::vector<Case> cases = {
        {"position",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<BoxCollider>("Crate", at + Vector3{3, 0, 0});
             return [c, at] { c->transform().SetPosition(at + Vector3{1.2f, 0, 0}); };
         }},
        {"rotation",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<BoxCollider>("Crate", at + Vector3{2, 0, 0});
             // A thin bar lying along z, with its near face at 1.9. Turned by 90 degrees about the
             // vertical its length of 5 lies along x, from -0.5 to 4.5, and cuts through the zone.
             c->size = {0.2f, 0.2f, 5};
             return [c] { c->transform().SetRotation(Quaternion::Euler({0, 90, 0})); };
         }},
        {"scale",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<BoxCollider>("Crate", at + Vector3{3, 0, 0});
             // Five times as wide, the crate reaches 2.5 to each side of 3, so its near face comes
             // to 0.5.
             return [c] { c->transform().SetLocalScale({5, 1, 1}); };
         }},
        {"parent moved",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             Transform* cart = holder("Cart", at + Vector3{10, 0, 0});
             auto* c = Make<BoxCollider>("Crate", at + Vector3{10, 0, 0});
             // SetParent without a second argument keeps the world position, so the crate stays at
             // 10, exactly on the cart, and later lands at 0.5 with it.
             c->transform().SetParent(cart);
             return [cart, at] { cart->SetPosition(at + Vector3{0.5f, 0, 0}); };
         }},
        {"grandparent scaled",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             Transform* yard = holder("Yard", at);
             Transform* cart = holder("Cart", at);
             cart->SetParent(yard);
             auto* c = Make<BoxCollider>("Crate", at + Vector3{3, 0, 0});
             c->transform().SetParent(cart);
             // Scaling about `at` by 0.3 pulls the crate from 3 to 0.9 and shrinks it, leaving its
             // near face at 0.75. The crate's own transform and its direct parent are never
             // touched.
             return [yard] { yard->SetLocalScale({0.3f, 0.3f, 0.3f}); };
         }},
        {"re-parented",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             Transform* far = holder("Far", at + Vector3{10, 0, 0});
             Transform* near = holder("Near", at);
             auto* c = Make<BoxCollider>("Crate", at + Vector3{10.8f, 0, 0});
             c->transform().SetParent(far);
             // Passing false keeps the local position instead of the world one: the offset of 0.8
             // from Far becomes 0.8 from Near, inside the zone.
             return [c, near] { c->transform().SetParent(near, false); };
         }},
        {"box size",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<BoxCollider>("Crate", at + Vector3{3, 0, 0});
             return [c] { c->size = {5, 1, 1}; };
         }},
        {"centre",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<BoxCollider>("Crate", at + Vector3{3, 0, 0});
             // Moves the shape and not the object: the box's middle goes to 3 - 2.5 = 0.5 while
             // the transform stays at 3.
             return [c] { c->center = {-2.5f, 0, 0}; };
         }},
        {"sphere radius",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<SphereCollider>("Crate", at + Vector3{3, 0, 0});
             return [c] { c->radius = 2.5f; };
         }},
        {"sphere radius read by the field table",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<SphereCollider>("Crate", at + Vector3{3, 0, 0});
             // Sets the same field through its load function, as scene loading does, instead of by
             // assignment in code.
             return [c, load] { load(*c, "radius", "2.5"); };
         }},
        {"capsule direction",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<CapsuleCollider>("Crate", at + Vector3{2.5f, 0, 0});
             c->radius = 0.3f;
             c->height = 4;
             // Upright, the capsule comes no closer than 2.5 - 0.3 = 2.2. Direction 0 lays it
             // along x, and half its height of 4 then reaches in to 0.5.
             return [c] { c->direction = 0; };
         }},
        {"capsule height",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<CapsuleCollider>("Crate", at + Vector3{0, 3, 0});
             return [c] { c->height = 6; };
         }},
        {"character mover radius",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<CharacterMover>("Crate", at + Vector3{3, 0, 0});
             return [c] { c->radius = 2.5f; };
         }},
        {"trigger flag",
         [&](SphereCollider& zone, Vector3 at) -> std::function<void()> {
             // Starts with both colliders solid and overlapping, which gives no trigger calls. The
             // flag alone must turn the existing overlap into an enter.
             zone.isTrigger = false;
             Make<BoxCollider>("Crate", at + Vector3{0.5f, 0, 0});
             return [&zone] { zone.isTrigger = true; };
         }},
        {"collider enabled",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<BoxCollider>("Crate", at + Vector3{0.5f, 0, 0});
             c->SetEnabled(false);
             return [c] { c->SetEnabled(true); };
         }},
        {"changed while disabled, then enabled",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<BoxCollider>("Crate", at + Vector3{3, 0, 0});
             // The size changes while the collider is off, so enabling it has to bring in the new
             // size and not the one last used.
             return [c] {
                 c->SetEnabled(false);
                 c->size = {5, 1, 1};
                 c->SetEnabled(true);
             };
         }},
        {"object switched on",
         [&](SphereCollider&, Vector3 at) -> std::function<void()> {
             auto* c = Make<BoxCollider>("Crate", at + Vector3{0.5f, 0, 0});
             c->gameObject().SetActive(false);
             return [c] { c->gameObject().SetActive(true); };
         }},
    };
    PhysicsWorld& world = PhysicsSystem::Get().world();
    float z = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 at{0, 0, z += 100};  // each case well away from the others
        auto* zone = Make<SphereCollider>("Zone", at, true);
        zone->radius = 1;
        const std::function<void()> change = c.build(*zone, at);
        // These frames show that the starting layout is clear, and they also get the new objects
        // taken up first. Without them the change would be hidden in the crate's first uptake.
        EXPECT_TRUE(Run(3).empty());
        change();
        EXPECT_EQ(Run(), (Heard{"Zone enter Crate:Untagged", "Crate enter Zone:Untagged"}));
        EXPECT_TRUE(Run(3).empty()) << "taken up once";
        // Where the world has the crate is where its transform says.
        const Collider* crate = GameObject::Find("Crate")->GetComponent<Collider>();
        const Transform& t = crate->transform();
        // Holds for the "centre" case as well: a body's position is its object's position, with
        // the collider's centre kept as an offset in the shape.
        EXPECT_LT(Vector3::Distance(world.Position(crate->body()), t.position()), 1e-5f);
        const Quaternion q = world.Rotation(crate->body()), r = t.rotation();
        // q and -q are the same rotation, so the absolute value of the dot product is compared; it
        // is 1 when the two agree.
        EXPECT_GT(std::fabs(q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w), 1 - 1e-5f);
        // Destroying the root takes Cart or Yard away together with the crate. The re-parented
        // case also leaves a holder without children, which the loop below removes by name. A
        // crate left over could be found by the next case's Find("Crate").
        GameObject::Destroy(&crate->transform().root()->gameObject());
        GameObject::Destroy(&zone->gameObject());
        for (const char* name : {"Near", "Far"})
            if (GameObject* o = GameObject::Find(name)) GameObject::Destroy(o);
        Run();
    }
}

// However a collider leaves while inside a trigger, neither side hears an exit; when it comes
// back while still inside, both hear a new enter.
TEST_F(PhysicsComponents, SwitchedOffInsideForgetsThePairSilently) {
    struct Way {
        const char* name;
        std::function<void(Collider&)> off, on;
    };
    const std::vector<Way> ways = {
        {"collider disabled", [](Collider& c) { c.SetEnabled(false); },
         [](Collider& c) { c.SetEnabled(true); }},
        {"object switched off", [](Collider& c) { c.gameObject().SetActive(false); },
         [](Collider& c) { c.gameObject().SetActive(true); }},
        {"parent switched off",
         [](Collider& c) { c.transform().parent()->gameObject().SetActive(false); },
         [](Collider& c) { c.transform().parent()->gameObject().SetActive(true); }},
    };
    auto* zone = Make<BoxCollider>("Zone", {0, 0, 0}, true);
    zone->size = {4, 4, 4};
    GameObject* holder = GameObject::Create("Holder");
    auto* visitor = Make<SphereCollider>("Visitor", {0, 0, 0});
    // The world position is kept, so the visitor stays inside the zone; the parent is there for
    // the "parent switched off" way.
    visitor->transform().SetParent(&holder->transform());
    EXPECT_EQ(Run().size(), 2u);
    for (const Way& way : ways) {
        way.off(*visitor);
        EXPECT_TRUE(Run(3).empty()) << way.name;
        way.on(*visitor);
        EXPECT_EQ(Run(), (Heard{"Zone enter Visitor:Untagged", "Visitor enter Zone:Untagged"}))
            << way.name;
    }
    // The trigger itself switched off: the same on its side.
    zone->SetEnabled(false);
    EXPECT_TRUE(Run(2).empty());
    zone->SetEnabled(true);
    EXPECT_EQ(Run().size(), 2u);

    GameObject::Destroy(&visitor->gameObject());
    EXPECT_TRUE(Run(3).empty());
    // A newcomer in the same place gets its own enter, so the destroyed visitor has left the zone
    // able to meet others.
    auto* second = Make<SphereCollider>("Second", {0, 0, 0});
    EXPECT_EQ(Run(), (Heard{"Zone enter Second:Untagged", "Second enter Zone:Untagged"}));
    GameObject::Destroy(second);  // the component only
    EXPECT_TRUE(Run(3).empty());
}

// A handler that switches the other collider off ends the pair then and there: the other side
// hears nothing, and there is no exit later.
TEST_F(PhysicsComponents, HandlerSwitchingOtherOffStopsTheRestOfThePair) {
    auto* mine = Make<SphereCollider>("Mine", {0, 0, 0}, true);
    auto* tank = Make<BoxCollider>("Tank", {0, 0, 0});
    // Mine was created first and is called first. Its handler disables Tank before Tank's own call
    // is due, so that call must be dropped.
    mine->GetComponent<Recorder>()->onEnter = [](Collider& other) { other.SetEnabled(false); };
    EXPECT_EQ(Run(), (Heard{"Mine enter Tank:Untagged"}));
    EXPECT_TRUE(Run(3).empty());
    (void)tank;
}

// Pairs beginning in the same step come out in the colliders' creation order.
TEST_F(PhysicsComponents, SimultaneousEventsFollowCreationOrder) {
    auto run = [this] {
        auto* second = Make<SphereCollider>("T1", {0, 0, 0}, true);
        auto* first = Make<SphereCollider>("T2", {20, 0, 0}, true);
        auto* c = Make<BoxCollider>("C", {10, 10, 10});
        Run();
        // The changes are made in the order C, T1, T2, with C as the last one created, so the
        // expected order cannot come from the order of the changes. Radius 11 at 0 and at 20 makes
        // the two triggers overlap each other as well as C at 10.
        c->transform().SetPosition({10, 0, 0});
        second->radius = 11;
        first->radius = 11;
        Heard h = Run();
        for (auto* col : std::vector<Collider*>{second, first, c})
            GameObject::Destroy(&col->gameObject());
        Run();
        return h;
    };
    Heard expected = {"T1 enter T2:Untagged", "T2 enter T1:Untagged", "T1 enter C:Untagged",
                      "C enter T1:Untagged",  "T2 enter C:Untagged",  "C enter T2:Untagged"};
    EXPECT_EQ(run(), expected);
    // Run again in the same engine after the first three were destroyed, so bodies put into freed
    // places must still sort by creation.
    EXPECT_EQ(run(), expected);
}

TEST_F(PhysicsComponents, TimeScaleZeroHoldsBodiesAndTriggers) {
    auto* zone = Make<BoxCollider>("Zone", {0, 0, 0}, true);
    zone->size = {2, 2, 2};
    auto* ball = Make<SphereCollider>("Ball", {0, 5, 0});
    auto* rb = ball->gameObject().AddComponent<Rigidbody>();
    Run(10);
    const float y = ball->transform().position().y;
    ASSERT_LT(y, 5.0f);
    engine.SetTimeScale(0);
    // Given while time stands still, the impulse must neither move the ball now nor be lost; the
    // first running frame has to show it.
    rb->AddForce({0, 0, 100}, ForceMode::Impulse);
    auto* walker = Make<SphereCollider>("Walker", {10, 0, 0});
    walker->transform().SetPosition({0, 0, 0});  // straight into the zone
    EXPECT_TRUE(Run(60).empty());
    // Compared exactly, since even a tiny step in 60 held frames would shift the ball.
    EXPECT_EQ(ball->transform().position().y, y);
    EXPECT_EQ(ball->transform().position().z, 0.0f);
    engine.SetTimeScale(1);
    Heard h = Run();
    EXPECT_EQ(h, (Heard{"Zone enter Walker:Untagged", "Walker enter Zone:Untagged"}));
    EXPECT_GT(ball->transform().position().z, 0.0f) << "the impulse waited";
}

TEST_F(PhysicsComponents, ImpulseInWorldAxesMovesTheBody) {
    auto* box = Make<BoxCollider>("Crate", {0, 10, 0});
    box->transform().SetRotation(Quaternion::Euler(0, 45, 0));
    auto* rb = box->gameObject().AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = 4;
    Run();
    rb->AddForce({8, 0, 0}, ForceMode::Impulse);
    // Impulse 8 over mass 4 is 2 units per second. Taken in the box's own axes, turned by 45
    // degrees, x would get only about 1.41 and z the same amount.
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-3f) << "the velocity shows the impulse at once";
    Run(60);
    Vector3 p = box->transform().position();
    EXPECT_NEAR(p.x, 2.0f, 0.1f);
    EXPECT_NEAR(p.y, 10.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
}

TEST_F(PhysicsComponents, KinematicBodyFallsOnceLetGoAndLandsOnTheFloor) {
    auto* floor = Make<BoxCollider>("Floor", {0, -0.5f, 0});
    floor->size = {20, 1, 20};
    auto* ball = Make<SphereCollider>("Ball", {0, 5, 0});
    auto* rb = ball->gameObject().AddComponent<Rigidbody>();
    rb->isKinematic = true;
    Run(60);
    EXPECT_EQ(ball->transform().position().y, 5.0f);
    rb->isKinematic = false;
    Run(20);
    // 20 frames are a third of a second, a fall of about 0.54 from 5, so 4.8 is passed clearly.
    // The ball then comes to rest with its centre one radius, 0.5, above the floor.
    EXPECT_LT(ball->transform().position().y, 4.8f);
    Run(120);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(rb->shapeCollider(), ball);
    EXPECT_EQ(ball->attachedRigidbody(), rb);
    EXPECT_EQ(floor->attachedRigidbody(), nullptr);
}

// A Rigidbody with no collider still falls and takes impulses.
TEST_F(PhysicsComponents, RigidbodyWithoutColliderStillFalls) {
    GameObject* o = GameObject::Create("Debris");
    o->transform().SetPosition({0, 10, 0});
    auto* rb = o->AddComponent<Rigidbody>();
    // Applied before any frame has run, so it must be kept until the body first moves.
    // VelocityChange sets the speed regardless of mass: 1 unit per second for 1 s gives x = 1.
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    engine.StepSeconds(1.0);
    EXPECT_NEAR(o->transform().position().y, 10.0f - 0.5f * 9.81f, 0.2f);
    EXPECT_NEAR(o->transform().position().x, 1.0f, 0.05f);
}

// The body follows whichever collider the object has on: without one it still falls, with a
// solid one it lands; taking the Rigidbody away leaves the collider as level geometry.
TEST_F(PhysicsComponents, RigidbodyAndItsCollidersComeAndGo) {
    auto* floor = Make<BoxCollider>("Floor", {0, -0.5f, 0});
    floor->size = {20, 1, 20};
    auto* ball = Make<SphereCollider>("Ball", {0, 3, 0});
    auto* sensor = ball->gameObject().AddComponent<SphereCollider>();
    sensor->isTrigger = true;
    sensor->radius = 2;
    auto* rb = ball->gameObject().AddComponent<Rigidbody>();
    Run();
    EXPECT_EQ(rb->shapeCollider(), ball) << "solid before trigger";
    ball->SetEnabled(false);
    Run();
    EXPECT_EQ(rb->shapeCollider(), sensor);
    Run(120);
    EXPECT_LT(ball->transform().position().y, -1.0f) << "a trigger body falls through the floor";
    ball->transform().SetPosition({0, 3, 0});
    // Two seconds of falling leave a speed near 20 units per second. Moving the object back does
    // not stand for stopping it, so the speed is cleared separately before the second drop.
    rb->SetVelocity({});
    ball->SetEnabled(true);
    Run(120);
    EXPECT_EQ(rb->shapeCollider(), ball);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);

    GameObject::Destroy(rb);
    Run();
    EXPECT_EQ(ball->attachedRigidbody(), nullptr);
    ball->transform().SetPosition({0, 5, 0});
    Run(30);
    EXPECT_EQ(ball->transform().position().y, 5.0f) << "level geometry stays where it is put";
    GameObject::Destroy(&ball->gameObject());
    Run(3);
    // Only the floor's collider is left: destroying the ball's object must take out both its solid
    // collider and its sensor.
    EXPECT_EQ(PhysicsSystem::Get().Colliders().size(), 1u);
}

TEST_F(PhysicsComponents, BadSizesAreLoggedOnceAndTheObjectCarriesOn) {
    // Starts before the first collider is made, because the mesh warning is raised while Make is
    // still running.
    ScopedLogCapture log;
    auto* flat = Make<BoxCollider>("Crate", {0, 0, 0});
    flat->size = {1, 0, 1};
    auto* neg = Make<SphereCollider>("Orb", {0, 0, 0});
    neg->radius = -2;
    auto* mesh = Make<MeshCollider>("Rock", {0, 0, 0});
    auto* zone = Make<BoxCollider>("Zone", {0, 0, 0}, true);
    Heard h = Run(30);
    EXPECT_EQ(log->Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  // Broken from the start: said when it is enabled.
                  "Rock: MeshCollider has no MeshRenderer to take its shape from; it collides "
                  "with nothing until that is fixed",
                  // Sizes set after: said at the next step.
                  "Crate: BoxCollider size must be positive on every axis; it collides with "
                  "nothing until that is fixed",
                  "Orb: SphereCollider radius must not be negative; it collides with nothing "
                  "until that is fixed"}));
    // Nothing they touch hears of them; the trigger hears no one.
    EXPECT_TRUE(h.empty());
    EXPECT_TRUE(flat->gameObject().activeInHierarchy());

    flat->size = {1, 1, 1};
    // Crate is now the first named, since it was created before Zone. Orb still has its negative
    // radius and stays silent.
    EXPECT_EQ(Run(), (Heard{"Crate enter Zone:Untagged", "Zone enter Crate:Untagged"}));
    flat->size = {1, -1, 1};
    Run(5);
    // Two in total: one for the first break, which lasted 30 frames, and one for the second, which
    // lasted 5. Repairing the size in between is what lets the warning come again.
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "Crate: BoxCollider"), 2)
        << "logged again after it broke again, once";
    (void)mesh;
    (void)zone;
}

TEST_F(PhysicsComponents, CollidersOfInactiveObjectsAreOutOfTheWorld) {
    auto* wall = Make<BoxCollider>("Wall", {5, 0, 0});
    Run();
    auto& physics = PhysicsSystem::Get();
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 20, &hit));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    wall->gameObject().SetActive(false);
    // No frame runs between switching the object and the ray, so queries must see it leave, and
    // come back below, at once.
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 20, &hit));
    EXPECT_TRUE(physics.Colliders().empty());
    wall->gameObject().SetActive(true);
    EXPECT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 20, &hit));
}

TEST_F(PhysicsComponents, CharacterMoverWalksIsStoppedByWallsAndSeenByTriggers) {
    auto* floor = Make<BoxCollider>("Floor", {0, -0.5f, 0});
    floor->size = {40, 1, 40};
    auto* wall = Make<BoxCollider>("Wall", {6, 1, 0});
    wall->size = {1, 2, 10};
    auto* pad = Make<BoxCollider>("Pad", {3, 0.5f, 0}, true);
    pad->size = {1, 1, 1};
    GameObject* robot = GameObject::Create("Robot");
    robot->transform().SetPosition({0, 0.1f, 0});
    auto* mover = robot->AddComponent<CharacterMover>();
    mover->center = {0, 1, 0};
    robot->AddComponent<Recorder>();
    Run();

    Heard heard;
    for (int i = 0; i < 120; ++i) {
        mover->SimpleMove({4, 0, 0});
        // Run empties the shared list each time, so the calls are gathered here over the whole
        // walk.
        for (const auto& s : Run()) heard.push_back(s);
    }
    EXPECT_TRUE(mover->isGrounded());
    // 120 frames at 4 would cover 8 units, so it is the wall's face at 5.5, less the radius of
    // 0.5, that stops the robot at 5.
    EXPECT_NEAR(robot->transform().position().x, 5.5f - 0.5f, 0.05f);
    EXPECT_EQ(heard, (Heard{"Pad enter Robot:Untagged", "Robot enter Pad:Untagged",
                            "Pad exit Robot:Untagged", "Robot exit Pad:Untagged"}));
    // A jump leaves the ground and comes back down.
    ASSERT_TRUE(mover->Jump(4));
    bool airborne = false;
    // A jump at 4 lasts 2 * 4 / 9.81, about 0.82 s or 49 frames, so 90 leave time to land.
    for (int i = 0; i < 90; ++i) {
        mover->SimpleMove({});
        airborne |= !mover->isGrounded();
        Run();
    }
    EXPECT_TRUE(airborne);
    EXPECT_TRUE(mover->isGrounded());
    // Placed by hand, it carries on from there.
    robot->transform().SetPosition({-5, 0.1f, 0});
    // Called with no frame since SetPosition, so the mover has to start from the transform's new
    // place. Going on from where it last stood would end near 4 and not at -6.
    mover->Move({-1, 0, 0});
    EXPECT_NEAR(robot->transform().position().x, -6.0f, 0.05f);
    (void)wall;
}

}  // namespace
}  // namespace engine

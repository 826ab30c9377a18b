#include "engine/packages/camera_rigs/follow_camera_rig.h"

#include <cmath>

#include "tests/engine/packages/camera_rigs/camera_test_support.h"

namespace engine::test {

// The third person camera test uses Walker as well without defining its type, so the two have to
// be linked into one program, with this definition occurring once.
TRIFORM_DEFINE_TYPE(Walker, t) {}

namespace {

using engine::FollowCameraRig;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

class FollowRig : public ::testing::Test {
  protected:
    FollowRig() {
        rig = GameObject::Create("GunCamera")->AddComponent<FollowCameraRig>();
        gunBody = GameObject::Create("GunBody");
        walker = gunBody->AddComponent<Walker>();
        rig->SetTarget(&gunBody->transform());
    }
    // Uses the target's position and rotation but leaves out its scale, as the rig is expected to
    // do.
    Vector3 Goal(const GameObject& target) const {
        const engine::Transform& t = target.transform();
        return t.position() + (rig->offsetInTargetSpace ? t.rotation() * rig->offset : rig->offset);
    }

    // As the first member it exists before the constructor body runs, so the objects created there
    // have a running engine.
    engine::Engine engine_;
    FollowCameraRig* rig;
    GameObject* gunBody;
    Walker* walker;
};

TEST_F(FollowRig, SitsAtItsOffsetFromTheTargetAfterItMovedThisFrame) {
    rig->followSpeed = 0;
    walker->step = {0.5f, 0, 0.25f};
    struct Case {
        float targetYaw;
        bool inTargetSpace;
        Vector3 offset;
        Vector3 expected;  // from the target's position
    };
    const Case cases[] = {
        {0, true, {0, 2, -4}, {0, 2, -4}},
        {90, true, {0, 2, -4}, {-4, 2, 0}},  // turned right: behind it is now -X
        {180, true, {1, 0, 0}, {-1, 0, 0}},
        {90, false, {0, 2, -4}, {0, 2, -4}},  // world axes ignore the turn
    };
    // An offset sent through the full transform would shrink with the model, turning the 4 units
    // behind it into 0.04.
    gunBody->transform().SetLocalScale({0.01f, 0.01f, 0.01f});  // a model imported small
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "yaw " << c.targetYaw << " target space " << c.inTargetSpace);
        gunBody->transform().SetEulerAngles({0, c.targetYaw, 0});
        rig->offsetInTargetSpace = c.inTargetSpace;
        rig->offset = c.offset;
        engine_.Step();
        // The target's position is read after the step and so includes the Walker's move. A rig
        // that followed the position before it would be off by about 0.56, far beyond the
        // tolerance.
        ExpectNear(rig->transform().position(), gunBody->transform().position() + c.expected);
        EXPECT_TRUE(LooksAt(rig->transform(), gunBody->transform().position()));
    }
    rig->lookOffset = {0, 1, 0};
    engine_.Step();
    EXPECT_TRUE(LooksAt(rig->transform(), gunBody->transform().position() + Vector3{0, 1, 0}));

    rig->lookAtTarget = false;
    // Sets a known rotation that the next step would replace if the rig still turned towards its
    // target.
    rig->transform().SetRotation(Quaternion::Identity());
    engine_.Step();
    EXPECT_EQ(rig->transform().rotation(), Quaternion::Identity());
}

TEST_F(FollowRig, CatchesUpSmoothlyAndJumpsOnlyWhenSwitchedOnOrGivenAFirstTarget) {
    engine_.Step();
    ExpectNear(rig->transform().position(), Goal(*gunBody));  // starts at its place

    // A target that moves is followed, not jumped to.
    gunBody->transform().SetPosition({10, 0, 0});
    // The goal moved by 10, so the gap is about 10. After one step between 5 and 9.5 must be left:
    // less would be a jump, more would be hardly following.
    const float gap = Vector3::Distance(rig->transform().position(), Goal(*gunBody));
    engine_.Step();
    const float left = Vector3::Distance(rig->transform().position(), Goal(*gunBody));
    EXPECT_LT(left, gap * 0.95f);
    EXPECT_GT(left, gap * 0.5f);
    engine_.StepSeconds(1.0);
    ExpectNear(rig->transform().position(), Goal(*gunBody), 1e-3f);

    // A new target: the rig swings over to it.
    GameObject* other = GameObject::Create("Other");
    other->transform().SetPosition({-20, 0, 5});
    rig->SetTarget(&other->transform());
    EXPECT_EQ(rig->Target(), &other->transform());
    engine_.Step();
    // The new goal is about 30 units away, so more than 10 left after one step rules out a jump to
    // the new target.
    EXPECT_GT(Vector3::Distance(rig->transform().position(), Goal(*other)), 10.0f);
    engine_.StepSeconds(1.0);
    ExpectNear(rig->transform().position(), Goal(*other), 1e-2f);
    EXPECT_TRUE(LooksAt(rig->transform(), other->transform().position()));

    // Switched off while the target went far away, it is there as it comes back on.
    rig->gameObject().SetActive(false);
    other->transform().SetPosition({50, 0, 50});
    engine_.StepFrames(5);
    rig->gameObject().SetActive(true);
    engine_.Step();
    ExpectNear(rig->transform().position(), Goal(*other));

    // Without a target it holds still; the next target is a fresh start.
    rig->SetTarget(nullptr);
    const Vector3 held = rig->transform().position();
    engine_.StepFrames(5);
    EXPECT_EQ(rig->transform().position(), held);
    rig->SetTarget(&gunBody->transform());
    engine_.Step();
    ExpectNear(rig->transform().position(), Goal(*gunBody));
}

TEST_F(FollowRig, HoldsStillWhenItsTargetIsDestroyedAndWhilePaused) {
    engine_.Step();
    engine_.SetTimeScale(0);
    gunBody->transform().SetPosition({5, 0, 0});
    const Vector3 before = rig->transform().position();
    engine_.StepFrames(10);
    EXPECT_EQ(rig->transform().position(), before) << "moved while paused";
    engine_.SetTimeScale(1);

    GameObject::Destroy(gunBody);
    engine_.Step();
    // Taken after the step that follows the destruction, when Target already reports null. From
    // then on the rig must not move.
    const Vector3 left = rig->transform().position();
    EXPECT_EQ(rig->Target(), nullptr);
    engine_.StepFrames(10);
    EXPECT_EQ(rig->transform().position(), left);
}

// A gun that aims down at something close (or up at something tall) tips its body; a rig set
// to frame what it aims at stays level behind it, looks along the aim and never down at the
// ground under the gun.
TEST_F(FollowRig, FramesWhereTheTargetPointsAndNeverLooksSteeplyDown) {
    rig->followSpeed = 0;
    rig->offset = {0.5f, 1.5f, -4};
    rig->levelOffset = true;
    rig->lookAhead = 20;
    rig->maxPitchDown = 10;
    struct Case {
        float pitch, yaw;  // of the gun body, degrees (positive pitch looks down)
    };
    for (const Case c : {Case{0, 0}, Case{30, 90}, Case{-25, 200}, Case{89, 45}}) {
        SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw);
        gunBody->transform().SetPosition({3, 1, -2});
        gunBody->transform().SetEulerAngles({c.pitch, c.yaw, 0});
        engine_.Step();
        // Behind and above the body as its heading alone turns the offset.
        const Quaternion heading = Quaternion::Euler(0, c.yaw, 0);
        ExpectNear(rig->transform().position(),
                   gunBody->transform().position() + heading * rig->offset);
        const Vector3 view = rig->transform().forward();
        const float down = std::atan2(-view.y, std::hypot(view.x, view.z)) * engine::kRad2Deg;
        EXPECT_LE(down, 10.0f + 1e-3f);
        // Same heading as the gun: what it aims at is ahead, not off to a side.
        const Vector3 ahead = heading * Vector3::Forward();
        EXPECT_GT(Vector3::Dot(Vector3(view.x, 0, view.z).Normalized(), ahead), 0.99f);
        const Vector3 aimed =
            gunBody->transform().position() + gunBody->transform().forward() * rig->lookAhead;
        if (c.pitch <= 0) {
            EXPECT_TRUE(LooksAt(rig->transform(), aimed));
        }
    }
}

}  // namespace
}  // namespace engine::test

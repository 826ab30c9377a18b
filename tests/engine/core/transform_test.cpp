/*
 * Checks transforms against positions and rotations that can be worked out by hand: world and
 * local coordinates under a turned parent, the path text of nested objects, and Euler angles,
 * LookAt and Rotate. Results of float arithmetic are compared with a tolerance, while pointers and
 * strings must match exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, ParentChildWorldAndLocal) {
    Engine engine;
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    c->transform().SetParent(&p->transform(), false);
    c->transform().SetLocalPosition({0, 0, 1});
    ExpectNear(c->transform().position(), {11, 0, 0});  // parent's forward is +X
    c->transform().SetPosition({10, 5, 0});
    // The offset from the parent is (0, 5, 0), and the parent's turn about Y leaves that vector as
    // it is.
    ExpectNear(c->transform().localPosition(), {0, 5, 0});
    EXPECT_EQ(p->transform().GetChild(0), &c->transform());
    // An index past the end or below zero gives nullptr.
    EXPECT_EQ(p->transform().GetChild(1), nullptr);
    EXPECT_EQ(p->transform().GetChild(-1), nullptr);
    // Without the second argument the world position is kept when the parent goes.
    c->transform().SetParent(nullptr);
    ExpectNear(c->transform().position(), {10, 5, 0});
}

// The kept-string form of ObjectPath replaces whatever the string held, longer or shorter.
TEST(TransformTest, ObjectPathIntoAKeptStringMatchesTheNewOne) {
    Engine engine;
    GameObject* root = GameObject::Create("Level Root");
    GameObject* mid = GameObject::Create("Enemies");
    GameObject* leaf = GameObject::Create("Soldier (2)");
    mid->transform().SetParent(&root->transform(), false);
    leaf->transform().SetParent(&mid->transform(), false);
    std::string kept = "a much longer text left over from an earlier object's path";
    // This order makes the kept text shrink first and then grow again, so leftovers and missing
    // room would both show.
    for (GameObject* o : {leaf, root, mid, leaf}) {
        ObjectPath(*o, kept);
        EXPECT_EQ(kept, ObjectPath(*o));
    }
    EXPECT_EQ(kept, "Level Root/Enemies/Soldier (2)");
}

TEST(TransformTest, EulerRoundTripLookAtAndRotate) {
    for (Vector3 e :
         {Vector3{0, 0, 0}, Vector3{30, 45, 0}, Vector3{10, 200, 15}, Vector3{0, 0, 270}}) {
        Vector3 back = Quaternion::Euler(e).EulerAngles();
        Quaternion q1 = Quaternion::Euler(e), q2 = Quaternion::Euler(back);
        // Compares the rotations and not the angles, because different triples can mean the same
        // turn, such as a yaw of 200 and one of -160.
        EXPECT_LT(Quaternion::Angle(q1, q2), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    Engine engine;
    GameObject* o = GameObject::Create("O");
    o->transform().LookAt(Vector3{5, 0, 0});
    ExpectNear(o->transform().forward(), {1, 0, 0});
    o->transform().Rotate(Vector3::Up(), 90, Space::Self);
    // Looking along +X is a yaw of 90. Another 90 makes 180, which faces -Z.
    ExpectNear(o->transform().forward(), {0, 0, -1});
    EXPECT_NEAR(o->transform().eulerAngles().y, 180.0f, 1e-3f);
}

}  // namespace

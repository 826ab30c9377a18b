/*
 * Checks that a mesh collider takes its shape from the renderer on its own object, using rays
 * against a sphere and a cylinder and a ball dropped on a plane. The fixture's helper adds the
 * renderer, with primitive and size, before the collider, because a collider enabled without one
 * has no shape to take.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render.h"

namespace engine {
namespace {

class MeshColliderTest : public ::testing::Test {
  protected:
    MeshColliderTest() { RegisterRenderTypes(); }
    MeshCollider* Make(const char* name, Primitive primitive, Vector3 size, Vector3 at) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<MeshRenderer>();
        r->primitive = primitive;
        r->size = size;
        return o->AddComponent<MeshCollider>();
    }
    Engine engine;
};

// The hull follows the renderer's primitive, its size and the object's scale.
TEST_F(MeshColliderTest, HullTakesTheRenderersShapeAndScale) {
    auto* rock = Make("Rock", Primitive::Sphere, {2, 2, 2}, {0, 0, 0});
    auto* pillar = Make("Pillar", Primitive::Cylinder, {1, 4, 1}, {10, 0, 0});
    // The scale changes after the collider was added, and the step that follows lets the hull
    // catch up. Height stays 4, so the top is at y = 2: the ray at 1.9 hits and the one at 2.1
    // passes over.
    pillar->transform().SetLocalScale({2, 1, 2});
    engine.Step();
    auto& physics = PhysicsSystem::Get();
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({-5, 0, 0}, {1, 0, 0}, 10, &hit));
    EXPECT_EQ(hit.collider, rock);
    EXPECT_NEAR(hit.point.x, -1.0f, 0.03f);
    ASSERT_TRUE(physics.Raycast({10, 0, -5}, {0, 0, 1}, 10, &hit));
    EXPECT_EQ(hit.collider, pillar);
    EXPECT_NEAR(hit.point.z, -1.0f, 0.03f) << "radius 0.5 scaled by 2";
    EXPECT_TRUE(physics.Raycast({10, 1.9f, -5}, {0, 0, 1}, 10, &hit));
    EXPECT_FALSE(physics.Raycast({10, 2.1f, -5}, {0, 0, 1}, 10, &hit));
}

// A plane is a floor: a ball dropped on it comes to rest on its surface.
TEST_F(MeshColliderTest, PlaneIsAFloor) {
    Make("Ground", Primitive::Plane, {20, 0, 20}, {0, 0, 0});
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({0, 3, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    ball->AddComponent<Rigidbody>();
    // The fall of 2.5 takes about 0.7 s, and the rest is time to settle with the centre one radius
    // up.
    engine.StepSeconds(3.0);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace engine

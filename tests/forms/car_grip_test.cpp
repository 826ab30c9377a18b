// A hit knocks the car a short way; the road's grip brings it to rest again.

#include <gtest/gtest.h>

#include "combat/car_health.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/packages/movement/car_controller.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "forms/car_grip.h"

using engine::GameObject;
using engine::Vector3;

// Builds a floor and a car with the components that share in a hit, then follows one hit from the
// blow to standstill. CarHealth gets the bullet by a direct call, so no collision has to happen,
// and the engine is stepped in three stretches: settle, knock, rest. The later stretches are
// measured against positions saved at the end of earlier ones, so their order matters.
TEST(CarGrip, AHitKnocksTheCarAShortWayAndItComesToRest) {
    engine::ScopedLogCapture logs;
    engine::Engine engine;
    GameObject* floor = GameObject::Create("Floor");
    // Half the height of 1 below zero, so the top of the floor lies at y = 0.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};

    // The car as the gameplay scene builds it.
    GameObject* car = GameObject::Create("Car");
    car->SetTag("Player");
    car->transform().SetPosition({0, 0.7f, 0});
    auto* mover = car->AddComponent<engine::CharacterMover>();
    mover->radius = 1.0f;
    mover->center = {0, 0.4f, 0};
    car->AddComponent<engine::CarController>();
    auto* body = car->AddComponent<engine::Rigidbody>();
    body->mass = 1000.0f;
    body->useGravity = false;
    auto* box = car->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {1.2f, 0.8f, 1.2f};
    car->AddComponent<game::CarGrip>();
    auto* health = car->AddComponent<game::CarHealth>();

    GameObject* shot = GameObject::Create("Bullet");
    shot->SetTag("Bullet");
    // Far from the car, so that stepping the engine brings no hit of its own.
    shot->transform().SetPosition({50, 50, 50});
    auto* bullet = shot->AddComponent<engine::SphereCollider>();

    engine.StepSeconds(1.0);
    const Vector3 rest = car->transform().position();
    health->OnTriggerEnter(*bullet);
    engine.StepSeconds(1.0);
    const Vector3 knocked = car->transform().position();
    // Height is left out: a hop counts for nothing here.
    const float pushed = Vector3{knocked.x - rest.x, 0, knocked.z - rest.z}.Magnitude();
    EXPECT_GT(pushed, 0.2f);
    EXPECT_LT(pushed, 0.6f);
    EXPECT_GT(knocked.x, rest.x);
    EXPECT_GT(knocked.z, rest.z);

    engine.StepSeconds(2.0);
    // Height counts here, so the car must have landed by the time knocked was taken.
    EXPECT_LT((car->transform().position() - knocked).Magnitude(), 0.02f) << "still sliding";
    EXPECT_NEAR(car->transform().position().y, rest.y, 0.05f) << "back on the road";
    EXPECT_EQ(body->velocity().SqrMagnitude(), 0.0f);
}

#pragma once
// A flat floor and a form standing on it, for the controller tests.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"

namespace engine::test {

class FormTest : public ::testing::Test {
  protected:
    FormTest() {
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
    }

    // A form object with a mover and the controller C, settled on the floor.
    template <class C>
    C* MakeForm(const std::string& name, engine::Vector3 at = {0, 0.05f, 0}) {
        engine::GameObject* form = engine::GameObject::Create(name);
        form->transform().SetPosition(at);
        auto* mover = form->AddComponent<engine::CharacterMover>();
        mover->center = {0, 1, 0};
        C* controller = form->AddComponent<C>();
        engine_.StepFrames(10);
        EXPECT_TRUE(mover->isGrounded()) << name << " did not settle on the floor";
        return controller;
    }

    static void Axes(float horizontal, float vertical) {
        engine::Input::QueueAxis("Horizontal", horizontal);
        engine::Input::QueueAxis("Vertical", vertical);
    }
    static engine::Vector3 Flat(engine::Vector3 v) { return {v.x, 0, v.z}; }

    engine::Engine engine_;
    engine::ScopedLogCapture logs_;
};

}  // namespace engine::test

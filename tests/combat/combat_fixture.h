#pragma once
// A bare engine for the combat tests: objects are built in code, the clock is stepped by hand
// (60 frames a second), and the session's open-task count is set per case.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/runner.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_system.h"
#include "engine/packages/camera_rigs/camera_rigs.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render.h"
#include "engine/scene/content_paths.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "tests/support/test_support.h"

namespace game::test {

using engine::GameObject;
using engine::Vector3;
using engine::test::Make;

// The classes the game itself registers, through the executable's own list.
inline void RegisterEverything() {
    app::DefaultRunHooks().registerTypes();
}

class CombatTest : public engine::test::EngineTest {
  protected:
    static void SetUpTestSuite() { RegisterEverything(); }
    void SetUp() override {
        engine::ContentPaths::SetTemplatesDirectory(TRIFORM_FIXTURES_DIR "/combat/templates");
        engine::ContentPaths::SetAssetsDirectory(TRIFORM_FIXTURES_DIR "/combat/assets");
        EngineTest::SetUp();
    }

    double Now() const { return engine_->time(); }

    static game::GameManager& Session() { return game::GameManager::Instance(); }
};

}  // namespace game::test

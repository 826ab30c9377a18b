#pragma once
// What the front-end tests share: a fresh engine with a data folder of its own, the game's types
// registered, the game's own scenes folder, the simulated ad SDK with quick answers, and an URL
// opener that only notes the addresses. Relaunch() starts the game again on the same data
// folder, as a player closing and reopening it would.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads_types.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/packages/ads_sdk/ad_sdk.h"
#include "engine/render/render.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/application.h"
#include "engine/services/preferences.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "save/remove_ads_save_data.h"
#include "save/save_data.h"
#include "tests/support/test_support.h"

namespace game::test {

using engine::GameObject;
using engine::test::Make;

class FrontendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterUiTypes();
        engine::RegisterRenderTypes();
        ads::RegisterAdsTypes();
        game::RegisterGameTypes();
        engine::ContentPaths::SetScenesDirectory(TRIFORM_CONTENT_DIR "/scenes");
        engine::Application::SetUrlOpener([this](const std::string& url) {
            urls_.push_back(url);
            return true;
        });
        Launch();
    }
    void TearDown() override {
        engine_.reset();
        engine::Application::SetUrlOpener({});
        engine::Application::SetPlatform(engine::RuntimePlatform::Desktop);
        engine::ContentPaths::Reset();
        save::SaveData::ResetInstance();
        save::RemoveAdsSaveData::ResetInstance();
        engine::PlayerPrefs::Reload();
    }

    // The game closed and opened again: everything held in memory is gone, the files stay.
    void Relaunch() {
        engine_.reset();
        Launch();
    }

    void Launch() {
        save::SaveData::ResetInstance();
        save::RemoveAdsSaveData::ResetInstance();
        engine::PlayerPrefs::Reload();
        engine::ads::AdSdk::ResetForTests();
        engine::ads::AdSettings quick;
        quick.initDelay = 0.1;
        quick.loadDelay = 0.2;
        engine::ads::AdSdk::Instance().Configure(quick);
        engine::Application::SetPlatform(engine::RuntimePlatform::Desktop);
        engine_ = std::make_unique<engine::Engine>();
        engine_->System<engine::UiSystem>();
    }

    // Loads a scene of the game and runs the frame in which its components start.
    void Open(const std::string& scene) {
        ASSERT_TRUE(engine::SceneManager::LoadScene(scene)) << scene;
        engine_->Step();
        engine_->Step();
        ASSERT_EQ(ActiveScene(), scene);
    }

    static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }

    // A click as a player makes it, delivered with the next frame.
    void Click(const std::string& path) {
        engine::Input::QueueClick(path);
        engine_->Step();
    }

    static GameObject* Find(const std::string& path) {
        return engine::UiSystem::FindIncludingInactive(path);
    }
    static bool Shown(const std::string& path) {
        GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }

    // Names of the calls the ad SDK received, oldest first.
    static std::vector<std::string> SdkCallNames() {
        std::vector<std::string> names;
        for (const auto& record : engine::ads::AdSdk::Instance().Records())
            if (!record.isEvent) names.push_back(record.name);
        return names;
    }


    game::GameManager& manager() { return game::GameManager::Instance(); }

    engine::ScopedLogCapture logs_;
    engine::test::TempDataFolder data_{"triform-frontend"};
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::string> urls_;
};

}  // namespace game::test

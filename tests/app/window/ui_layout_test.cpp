// The shipped scenes' panels as the window lays them out: at 4:3, 16:9 and 21:9, and in the
// smallest window, no two buttons shown together overlap, no label lies over a button it does
// not belong to, and every text is big enough to read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/window/ui_view.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "save/save_data.h"
#include "tests/support/test_support.h"

namespace {

using app::window::CollectUi;
using app::window::PixelRect;
using app::window::UiElement;
using app::window::UiScreen;

struct Window {
    float width, height;
};
// 640x480 is the smallest window, and 4:3; then 16:9 and 21:9.
constexpr Window kWindows[] = {{640, 480}, {1280, 720}, {1680, 720}};
constexpr float kSmallestText = 10.0f;  // pixels, in the smallest window

// About where a text's letters go: centred in its rect and wrapped at its width, as the window
// draws it, with letters half as wide as they are high (a little narrower than the font's).
PixelRect Ink(const UiElement& e) {
    const float px = e.fontPixels;
    const float length = 0.5f * px * static_cast<float>(e.text.size());
    const float width = std::min(length, e.rect.width());
    const float lines = width > 0 ? std::ceil(length / std::max(e.rect.width(), px)) : 1;
    const float height = lines * px * 1.15f;
    const float cx = (e.rect.x0 + e.rect.x1) / 2, cy = (e.rect.y0 + e.rect.y1) / 2;
    return {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
}

class ShippedLayout : public ::testing::TestWithParam<std::string> {
  protected:
    static void SetUpTestSuite() { app::DefaultRunHooks().registerTypes(); }
    void SetUp() override {
        data_.emplace("triform-layout");
        engine::ContentPaths::SetScenesDirectory(TRIFORM_CONTENT_DIR "/scenes");
        engine_ = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        engine_.reset();
        save::SaveData::ResetInstance();
        engine::ContentPaths::Reset();
        data_.reset();
    }

    // What is shown now, checked in every window.
    void Check(const std::string& what) {
        for (const Window w : kWindows) {
            SCOPED_TRACE(what + " at " + std::to_string(static_cast<int>(w.width)) + "x" +
                         std::to_string(static_cast<int>(w.height)));
            const std::vector<UiElement> shown = CollectUi(UiScreen::ForWindow(w.width, w.height));
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const UiElement& a = shown[i];
                if (a.worldBar >= 0) continue;
                if (a.hasText && !a.text.empty() && w.height == kWindows[0].height) {
                    EXPECT_GE(a.fontPixels, kSmallestText) << a.path << " \"" << a.text << "\"";
                }
                for (std::size_t j = 0; j < shown.size(); ++j) {
                    const UiElement& b = shown[j];
                    if (j == i || !b.isButton) continue;
                    if (a.isButton && j > i && a.rect.Overlaps(b.rect))
                        ADD_FAILURE() << a.path << " and " << b.path << " overlap";
                    // A label over a button is that button's own (or one of its parts').
                    if (!a.isButton && a.hasText && !a.text.empty() && a.clickPath != b.path &&
                        Ink(a).Overlaps(b.rect))
                        ADD_FAILURE()
                            << "\"" << a.text << "\" (" << a.path << ") lies over " << b.path;
                }
            }
        }
    }

    // Each panel of each canvas alone, with its own parts as the scene has them.
    void CheckEachPanel() {
        std::vector<engine::GameObject*> panels;
        for (engine::GameObject* root : engine::Engine::Get().RootObjects())
            if (root && root->activeSelf() && root->GetComponent<engine::Canvas>())
                for (int i = 0; i < root->transform().childCount(); ++i)
                    panels.push_back(&root->transform().GetChild(i)->gameObject());
        std::vector<bool> was;
        for (engine::GameObject* p : panels) was.push_back(p->activeSelf());
        for (std::size_t i = 0; i < panels.size(); ++i) {
            for (std::size_t j = 0; j < panels.size(); ++j) panels[j]->SetActive(j == i);
            Check(engine::ObjectPath(*panels[i]));
        }
        for (std::size_t j = 0; j < panels.size(); ++j) panels[j]->SetActive(was[j]);
    }

    std::optional<engine::test::TempDataFolder> data_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_P(ShippedLayout, ControlsStayApartAndReadable) {
    game::GameManager::Instance().CurrentLevel = 1;
    game::GameManager::Instance().SessionStatus = 1;
    ASSERT_TRUE(engine::SceneManager::LoadScene(GetParam()));
    engine_->StepSeconds(3.0);  // the gameplay level comes on 2 s after the start
    Check("as it starts");
    CheckEachPanel();
}

// A bar over a thing in the world gives way to the HUD and the banner; elsewhere it shows.
TEST(WorldBars, ABarThatMeetsTheHudOrABannerIsLeftOut) {
    app::DefaultRunHooks().registerTypes();
    engine::Engine engine;
    engine::GameObject* hud = engine::GameObject::Create("Canvas");
    hud->AddComponent<engine::Canvas>();
    engine::GameObject* label = engine::GameObject::Create("Timer");
    label->transform().SetParent(&hud->transform(), false);
    auto* at = label->AddComponent<engine::RectTransform>();
    at->anchoredPosition = {0, 300};
    at->sizeDelta = {300, 40};
    label->AddComponent<engine::Text>()->text = "01:00";
    const auto bar = [](const char* name, engine::Vector2 where) {
        engine::GameObject* holder = engine::GameObject::Create(name);
        holder->AddComponent<engine::Canvas>()->sortingOrder = -10;
        holder->AddComponent("WorldBar");  // the engine is not stepped: placed by hand here
        engine::GameObject* frame = engine::GameObject::Create("Frame");
        frame->transform().SetParent(&holder->transform(), false);
        auto* rect = frame->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = where;
        rect->sizeDelta = {50, 8};
        frame->AddComponent<engine::Image>();
    };
    bar("Under The Timer", {20, 300});
    bar("In The Banner", {0, -340});
    bar("In The Clear", {0, 0});

    std::vector<UiElement> shown = CollectUi(UiScreen::ForWindow(1280, 720));
    ASSERT_EQ(shown.size(), 4u);
    app::window::KeepWorldBarsClear(shown, {PixelRect{390, 670, 890, 720}});
    std::vector<std::string> paths;
    for (const UiElement& e : shown) paths.push_back(e.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"In The Clear/Frame", "Canvas/Timer"}));
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedLayout,
                         ::testing::Values("SplashScreen", "MainMenu", "LevelSelection",
                                           "PlayerSelection", "GamePlay"),
                         [](const auto& info) { return info.param; });

}  // namespace

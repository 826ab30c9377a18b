// Level selection: the lock rule, the load behind the loading screen, and Back.

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/level_selection.h"
#include "game/scene_loading.h"
#include "tests/frontend/frontend_fixture.h"

namespace game::test {
namespace {

using Lines = std::vector<std::string>;

// Notes the bar and the load's progress after every frame's updates, into the test's list (the
// probe goes with the scene).
struct BarFrame {
    float bar, progress;
};
// Sampling in LateUpdate reads both values after the screen's own Update has moved the bar, so the
// two numbers of a pair belong to the same frame.
class BarProbe : public engine::Component {
  public:
    game::LevelSelection* selection = nullptr;
    std::vector<BarFrame>* frames = nullptr;
    void LateUpdate() override {
        // async is an optional that is empty until PlayLevel starts a load and again after a load
        // that failed; reading its progress without this check would dereference nothing.
        if (selection && selection->async)
            frames->push_back({selection->FillBar->value(), selection->async->progress()});
    }
};

// Build only wires the screen up. Its component starts in the next Step, so a test can still
// change Locked, PlayableLevels or the saved level between Build and that Step, and reads the
// outcome through the helpers below.
class LevelSelectionTest : public FrontendTest {
  protected:
    // A selection screen made in code: `buttons` level buttons, each with its indicator as
    // first child and a caption after it; the last one has no children at all when asked.
    game::LevelSelection& Build(int buttons, bool lastWithoutChildren = false) {
        GameObject* holder = Make("LevelSelection");
        selection_ = holder->AddComponent<game::LevelSelection>();
        selection_->PreviousScene = game::Scenes::MainMenu;
        selection_->NextScene = game::Scenes::PlayerSelection;
        // Made active, so a check that it is off after the first Step passes only if the component
        // hides it itself.
        selection_->LoadingScreen = Make("LoadingScreen");
        selection_->FillBar =
            Make("FillBar", selection_->LoadingScreen.Get())->AddComponent<engine::Slider>();
        // A table test calls Build once per case, and the pointers of the previous case belong to
        // an engine that is gone.
        indicators_.clear();
        for (int i = 0; i < buttons; ++i) {
            GameObject* b = Make("Level " + std::to_string(i + 1));
            selection_->LevelButtons.push_back(b->AddComponent<engine::Button>());
            if (lastWithoutChildren && i == buttons - 1) {
                // The null entry keeps indicators_ in step with LevelButtons, index by index;
                // Indicators() reports it as off.
                indicators_.push_back(nullptr);
                continue;
            }
            // Made inactive, so an indicator that is on was switched on by the screen. It has to
            // be made before the caption to be the button's first child.
            indicators_.push_back(Make("Open", b, false));
            Make("Caption", b);
        }
        return *selection_;
    }

    std::vector<bool> Interactable() const {
        std::vector<bool> out;
        for (const auto& b : selection_->LevelButtons) out.push_back(b->interactable);
        return out;
    }
    std::vector<bool> Indicators() const {
        std::vector<bool> out;
        for (GameObject* o : indicators_) out.push_back(o && o->activeSelf());
        return out;
    }
    // The lock rule's own lines.
    Lines LockLines() {
        Lines out;
        // rfind(text, 0) == 0 tests for a prefix, which lets the line match whatever level number
        // follows. Other Info lines are ignored.
        for (const auto& line : logs_->Messages(engine::LogLevel::Info))
            if (line == "else" || line.rfind("SaveData Level Value", 0) == 0) out.push_back(line);
        return out;
    }

    game::LevelSelection* selection_ = nullptr;
    std::vector<GameObject*> indicators_;
};

TEST_F(LevelSelectionTest, TheLockRuleOpensLevelsBySavedProgressOrByPlayableLevels) {
    struct Case {
        const char* name;
        bool locked;
        int saved;
        int playable;
        int buttons;
        // Expected state per button, compared with both the buttons and their indicators. With the
        // lock off, 4 playable levels and 6 buttons give four open and two shut.
        std::vector<bool> open;
        Lines lines;
    };
    // The fill constructor makes six equal lines: with the lock on, one line is expected per
    // button, naming the saved level and not the button's own.
    const Lines six1(6, "SaveData Level Value 1");
    const Lines six9(6, "SaveData Level Value 9");
    const std::vector<Case> cases = {
        {"fresh save, lock on",
         true,
         1,
         6,
         6,
         {1, 0, 0, 0, 0, 0},
         [&] {
             // "else" is expected once, ahead of the lines of the buttons, so six buttons give
             // seven lines in all.
             Lines l = {"else"};
             l.insert(l.end(), six1.begin(), six1.end());
             return l;
         }()},
        {"saved level beyond the playable ones",
         true,
         9,
         6,
         6,
         {1, 1, 1, 1, 1, 1},
         [&] {
             // The saved level is expected as it stands, 9, although there are only six buttons
             // and six playable levels.
             Lines l = {"else"};
             l.insert(l.end(), six9.begin(), six9.end());
             return l;
         }()},
        {"lock off, more buttons than playable levels", false, 1, 4, 6, {1, 1, 1, 1, 0, 0}, {}},
        {"lock on, fewer buttons than levels",
         true,
         3,
         6,
         2,
         {1, 1},
         {"else", "SaveData Level Value 3", "SaveData Level Value 3"}},
        {"lock off, fewer buttons than levels", false, 1, 6, 2, {1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come first: it resets the save data and replaces the engine, which would undo the
        // set-up below. The log capture outlives it and is cleared separately.
        Relaunch();
        logs_->Clear();
        save::SaveData::Instance.Level = c.saved;
        manager().Initialized = true;  // the progress came from an earlier scene
        game::LevelSelection& s = Build(c.buttons);
        s.Locked = c.locked;
        s.PlayableLevels = c.playable;
        // The screen starts in this frame and applies the rule, so everything it reads has to be
        // set by now.
        engine_->Step();
        EXPECT_EQ(Interactable(), c.open);
        EXPECT_EQ(Indicators(), c.open);
        EXPECT_EQ(LockLines(), c.lines);
        EXPECT_FALSE(s.LoadingScreen->activeSelf());
    }
}

// Locked and PlayableLevels keep the component's defaults, which open both buttons. The second has
// no first child to switch on, and that must not keep it shut.
TEST_F(LevelSelectionTest, AnOpenButtonWithoutAnIndicatorIsOpenedAllTheSame) {
    manager().Initialized = true;
    Build(2, /*lastWithoutChildren=*/true);
    engine_->Step();
    EXPECT_EQ(Interactable(), (std::vector<bool>{true, true}));
}

// Compared exactly, not within a tolerance: 0.89 has to come back unchanged, while 0.9 already
// gives 1.
TEST_F(LevelSelectionTest, LoadingBarValueIsTheProgressAndFullFromPointNine) {
    struct Case {
        float progress, bar;
    };
    for (const Case c :
         {Case{0, 0}, Case{0.3f, 0.3f}, Case{0.89f, 0.89f}, Case{0.9f, 1}, Case{1, 1}})
        EXPECT_EQ(game::LoadingBarValue(c.progress), c.bar) << c.progress;
}

TEST_F(LevelSelectionTest, ALevelIsStoredAndTheBarFollowsTheLoadUntilTheNextSceneIsUp) {
    game::LevelSelection& s = Build(6);
    engine_->Step();
    ASSERT_TRUE(manager().Initialized);  // this screen was the first of the run

    s.PlayLevel(1);
    EXPECT_EQ(manager().CurrentLevel, 1);
    EXPECT_EQ(manager().SessionStatus, 1);
    EXPECT_TRUE(s.LoadingScreen->activeSelf());
    ASSERT_TRUE(s.async.has_value());
    EXPECT_FALSE(s.async->failed());

    std::vector<BarFrame> seen;
    BarProbe* probe = Make("Probe")->AddComponent<BarProbe>();
    probe->selection = &s;
    probe->frames = &seen;
    // A copy of the handle, because the screen and its async member go away with their scene once
    // the load is done.
    const engine::AsyncOperation load = *s.async;
    // The limit of 600 frames turns a load that never ends into a failed assertion instead of a
    // hang.
    for (int frame = 0; frame < 600 && !load.isDone(); ++frame) engine_->Step();
    ASSERT_TRUE(load.isDone());
    ASSERT_GE(seen.size(), 3u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].bar, game::LoadingBarValue(seen[i].progress)) << "frame " << i;
    // A bar that jumped straight from 0 to 1 would satisfy the loop above, so at least one frame
    // part of the way is required too.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [](const BarFrame& f) { return f.bar > 0 && f.bar < 0.9f; }));
    EXPECT_EQ(seen.back().bar, 1.0f);  // full before the next scene takes over
    EXPECT_EQ(ActiveScene(), "PlayerSelection");
}

TEST_F(LevelSelectionTest, ALoadThatCannotStartGivesTheButtonsBack) {
    // This folder has no PlayerSelection scene, so the load PlayLevel asks for fails. TearDown
    // resets the path for the tests that follow.
    engine::ContentPaths::SetScenesDirectory(TRIFORM_FIXTURES_DIR "/frontend/scenes");
    game::LevelSelection& s = Build(3);
    engine_->Step();
    s.PlayLevel(1);
    engine_->Step();
    EXPECT_GE(logs_->CountContaining(engine::LogLevel::Error, "PlayerSelection"), 1);
    EXPECT_FALSE(s.LoadingScreen->activeSelf());
    EXPECT_FALSE(s.async.has_value());
    EXPECT_EQ(s.FillBar->value(), 0.0f);
}

TEST_F(LevelSelectionTest, BackReturnsByButtonAndByTheAndroidBackKeyOnly) {
    struct Case {
        const char* name;
        engine::RuntimePlatform platform;
        bool button;
        bool key;
        const char* scene;
    };
    for (const Case c :
         {Case{"desktop Back key", engine::RuntimePlatform::Desktop, false, true, "LevelSelection"},
          Case{"Android Back key", engine::RuntimePlatform::Android, false, true, "MainMenu"},
          Case{"Back button", engine::RuntimePlatform::Desktop, true, false, "MainMenu"}}) {
        SCOPED_TRACE(c.name);
        Relaunch();
        Open("LevelSelection");
        // Set after Relaunch, which puts the platform back to Desktop.
        engine::Application::SetPlatform(c.platform);
        if (c.button) engine::Input::QueueClick("Canvas/Back");
        if (c.key) engine::Input::QueueKey("Escape", true);
        engine_->Step();
        // The release goes out with a second frame, which also gives a requested change of scene
        // time to finish before the check.
        engine::Input::QueueKey("Escape", false);
        engine_->Step();
        EXPECT_EQ(ActiveScene(), c.scene);
    }
}

}  // namespace
}  // namespace game::test

// Player selection: the lock by required level, paging, the skin textures and what Play hands
// to gameplay; and what the screen does with less scene data than it is built for.

#include <memory>
#include <string>
#include <vector>

#include "frontend/player_selection.h"
#include "tests/frontend/frontend_fixture.h"

namespace game::test {
namespace {

using TexturePtr = std::shared_ptr<engine::Texture>;

// One entry of the table. The bars show the three ratings as a share of 100, so a speed of 50
// fills half of its bar.
struct EntryData {
    int levelRequired;
    int speed, handling, acceleration;
};

class PlayerSelectionTest : public FrontendTest {
  protected:
    game::PlayerSelection& Build(const std::vector<EntryData>& entries, int textures = 2) {
        GameObject* holder = Make("PlayerSelection");
        selection_ = holder->AddComponent<game::PlayerSelection>();
        game::PlayerSelection& s = *selection_;
        s.PreviousScene = game::Scenes::LevelSelection;
        s.NextScene = game::Scenes::GamePlay;
        game::Selection_Elements& ui = s.Selection_UI;
        ui.LoadingScreen = Make("LoadingScreen");
        ui.FillBar = Make("FillBar", ui.LoadingScreen.Get())->AddComponent<engine::Slider>();
        ui.Speed_Bar = Make("Speed")->AddComponent<engine::Image>();
        ui.Handling_Bar = Make("Handling")->AddComponent<engine::Image>();
        ui.Acceleration_Bar = Make("Acceleration")->AddComponent<engine::Image>();
        ui.InfoText = Make("Info")->AddComponent<engine::Text>();
        ui.PlayBtn = Make("Play")->AddComponent<engine::Button>();
        ui.NextBtn = Make("Next");
        ui.PrevBtn = Make("Prev");
        ui.NameText = Make("Name")->AddComponent<engine::Text>();
        s.playerGroup = Make("Players");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            game::PlayerAttributes a;
            a.Name = "Entry " + std::to_string(i);
            a.Info = "Unlock level " + std::to_string(entries[i].levelRequired);
            a.PlayerObject = Make(a.Name, s.playerGroup.Get());
            a.Speed = entries[i].speed;
            a.Handling = entries[i].handling;
            a.Acceleration = entries[i].acceleration;
            a.LevelRequired = entries[i].levelRequired;
            s.Players.push_back(a);
        }
        for (auto* m : {&s.robotMaterail, &s.deerMaterail, &s.carMaterail})
            *m = std::make_shared<engine::Material>();
        skins_.clear();
        for (int k = 0; k < textures; ++k) skins_.push_back(std::make_shared<engine::Texture>());
        s.robotTextures = s.deerTextures = s.carTextures = skins_;
        return s;
    }

    // Which skin the three materials show: its index in skins_, -1 for another texture.
    std::vector<int> Skins() const {
        std::vector<int> out;
        for (const auto* m :
             {&selection_->robotMaterail, &selection_->deerMaterail, &selection_->carMaterail}) {
            int index = -1;
            for (std::size_t k = 0; k < skins_.size(); ++k)
                if ((*m)->mainTexture == skins_[k]) index = static_cast<int>(k);
            out.push_back(index);
        }
        return out;
    }
    std::vector<bool> Previews() const {
        std::vector<bool> out;
        for (const auto& p : selection_->Players) out.push_back(p.PlayerObject->activeSelf());
        return out;
    }
    bool PlayOpen() const { return selection_->Selection_UI.PlayBtn->interactable; }
    std::string Info() const { return selection_->Selection_UI.InfoText->text; }
    std::string Name() const { return selection_->Selection_UI.NameText->text; }
    bool NextShown() const { return selection_->Selection_UI.NextBtn->activeSelf(); }
    bool PrevShown() const { return selection_->Selection_UI.PrevBtn->activeSelf(); }

    game::PlayerSelection* selection_ = nullptr;
    std::vector<TexturePtr> skins_;
};

TEST_F(PlayerSelectionTest, PagingShowsEachEntryWithItsBarsLockAndSkin) {
    game::PlayerSelection& s = Build({{1, 50, 20, 100}, {3, 75, 0, 10}, {5, 90, 80, 85}}, 3);
    engine_->Step();
    ASSERT_EQ(save::SaveData::Instance.Level, 1);  // a fresh save, read by this first screen

    EXPECT_EQ(Previews(), (std::vector<bool>{true, false, false}));
    EXPECT_FLOAT_EQ(s.Selection_UI.Speed_Bar->fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(s.Selection_UI.Handling_Bar->fillAmount(), 0.2f);
    EXPECT_FLOAT_EQ(s.Selection_UI.Acceleration_Bar->fillAmount(), 1.0f);
    EXPECT_TRUE(PlayOpen());
    EXPECT_EQ(Info(), "");
    EXPECT_EQ(Name(), "Entry 0");
    EXPECT_FALSE(s.Players[0].Locked);
    EXPECT_FALSE(PrevShown());
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(Skins(), (std::vector<int>{0, 0, 0}));

    s.Next();
    EXPECT_EQ(Previews(), (std::vector<bool>{false, true, false}));
    EXPECT_FLOAT_EQ(s.Selection_UI.Speed_Bar->fillAmount(), 0.75f);
    EXPECT_TRUE(s.Players[1].Locked);
    EXPECT_EQ(Info(), "Unlock level 3");
    EXPECT_EQ(Name(), "Entry 1");  // a locked entry still says whose it is
    EXPECT_FALSE(PlayOpen());
    EXPECT_TRUE(PrevShown());
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(Skins(), (std::vector<int>{1, 1, 1}));

    // The third entry wears the third skin.
    s.Next();
    EXPECT_EQ(Previews(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(NextShown());
    EXPECT_TRUE(PrevShown());
    EXPECT_EQ(Skins(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(s.matCurrent, 2);

    EXPECT_EQ(Name(), "Entry 2");
    s.Previous();
    EXPECT_EQ(Skins(), (std::vector<int>{1, 1, 1}));
    s.Previous();
    EXPECT_EQ(Skins(), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(PlayOpen());
    EXPECT_FALSE(PrevShown());

    // Once level 3 is unlocked the second entry is playable.
    save::SaveData::Instance.Level = 3;
    s.Next();
    EXPECT_FALSE(s.Players[1].Locked);
    EXPECT_TRUE(PlayOpen());
    EXPECT_EQ(Info(), "");
}

TEST_F(PlayerSelectionTest, PlayHandsTheSkinToGameplayAndLoadsItBehindTheLoadingScreen) {
    // All entries need level 1, so paging to the last one still leaves Play open.
    game::PlayerSelection& s = Build({{1, 10, 10, 10}, {1, 10, 10, 10}, {1, 10, 10, 10}});
    engine_->Step();
    EXPECT_FALSE(s.Selection_UI.LoadingScreen->activeSelf());
    s.Next();
    s.Next();
    // A value of its own, to show below that PlayLevel leaves CurrentPlayer alone.
    manager().CurrentPlayer = 1;

    // A scenes folder whose gameplay scene is a plain one.
    engine::ContentPaths::SetScenesDirectory(TRIFORM_FIXTURES_DIR "/frontend/scenes");
    // Starting from 0.25 tells adding from setting: a bar that was simply set to the progress
    // would lose this quarter.
    s.Selection_UI.FillBar->SetValue(0.25f);
    s.PlayLevel();
    // The index of the entry is handed over, 2 after two calls of Next, and not the index of the
    // skin on show, which is 1.
    EXPECT_EQ(manager().materialIndex, 2);
    EXPECT_EQ(manager().SessionStatus, 1);
    EXPECT_EQ(manager().CurrentPlayer, 1);
    EXPECT_FALSE(s.playerGroup->activeSelf());
    EXPECT_TRUE(s.Selection_UI.LoadingScreen->activeSelf());
    ASSERT_TRUE(s.async.has_value());
    // The load's progress so far is added to the bar once.
    EXPECT_FLOAT_EQ(s.Selection_UI.FillBar->value(), 0.25f + s.async->progress());
    // Copied because the screen, and async with it, is gone once the gameplay scene is up; the
    // frame limit below keeps a stuck load from hanging the test.
    const engine::AsyncOperation load = *s.async;
    for (int frame = 0; frame < 600 && !load.isDone(); ++frame) engine_->Step();
    EXPECT_TRUE(load.isDone());
    EXPECT_EQ(ActiveScene(), "GamePlay");
}

TEST_F(PlayerSelectionTest, APlayThatCannotLoadGivesTheScreenBack) {
    game::PlayerSelection& s = Build({{1, 10, 10, 10}, {1, 10, 10, 10}});
    engine_->Step();
    engine::ContentPaths::SetScenesDirectory(TRIFORM_FIXTURES_DIR "/frontend/scenes");
    s.NextScene = game::Scenes::PlayerSelection;  // not in that folder
    // No Step follows before the checks: the screen has to undo the loading state within this
    // call, including the bar.
    s.PlayLevel();
    EXPECT_GE(logs_->CountContaining(engine::LogLevel::Error, "PlayerSelection"), 1);
    EXPECT_FALSE(s.Selection_UI.LoadingScreen->activeSelf());
    EXPECT_TRUE(s.playerGroup->activeSelf());
    EXPECT_FALSE(s.async.has_value());
    EXPECT_EQ(s.Selection_UI.FillBar->value(), 0.0f);
}

TEST_F(PlayerSelectionTest, LessSceneDataThanTheScreenIsBuiltForIsWarnedAboutAndNeverOverrun) {
    struct Case {
        const char* name;
        int entries;
        int textures;
        // Warnings expected in total, one for each list that is too short. A single texture
        // shortens the robot, deer and car lists alike, which makes three; two entries are enough
        // and add none.
        int warnings;
        bool next, prev, play;
    };
    for (const Case c : {Case{"no entries", 0, 2, 1, false, false, false},
                         Case{"one entry", 1, 2, 1, false, false, true},
                         Case{"one texture each", 2, 1, 3, true, false, true}}) {
        SCOPED_TRACE(c.name);
        // Each case needs an engine without the objects of the one before, and the log is cleared
        // so that only its own warnings are counted.
        Relaunch();
        logs_->Clear();
        game::PlayerSelection& s =
            Build(std::vector<EntryData>(c.entries, {1, 40, 40, 40}), c.textures);
        engine_->Step();
        EXPECT_EQ(logs_->CountContaining(engine::LogLevel::Warning,
                                         "at least two are expected in the inspector !"),
                  c.warnings);
        if (c.entries == 1) {
            EXPECT_TRUE(logs_->Has(engine::LogLevel::Warning,
                                   "PlayerSelection: PlayerSelection.Players holds 1 entry, at "
                                   "least two are expected in the inspector !"));
        }
        EXPECT_EQ(NextShown(), c.next);
        EXPECT_EQ(PrevShown(), c.prev);
        EXPECT_EQ(PlayOpen(), c.play);
        // Holds even without entries: the first skin is applied when the screen starts, whatever
        // the list holds.
        EXPECT_EQ(Skins(), (std::vector<int>{0, 0, 0}));

        // Paging past either end changes nothing; a missing texture leaves its material alone.
        s.Previous();
        EXPECT_EQ(s.current, 0);
        // Three steps are more than any case has entries, so each one runs into the end of its
        // list.
        for (int i = 0; i < 3; ++i) s.Next();
        // Two entries stop at index 1 and one entry at 0. An empty list also stays at 0, where
        // entries - 1 would give -1.
        EXPECT_EQ(s.current, c.entries > 0 ? c.entries - 1 : 0);
        // With two entries but one texture, index 1 has no skin of its own, and the materials keep
        // skin 0.
        EXPECT_EQ(Skins(), (std::vector<int>{0, 0, 0}));
    }
}

TEST_F(PlayerSelectionTest, TheAndroidBackKeyDoesNothingHereAndTheBackButtonReturns) {
    Open("PlayerSelection");
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Input::QueueKey("Escape", true);
    // Three frames with the key held, on the platform where the level selection would have gone
    // back.
    engine_->StepFrames(3);
    engine::Input::QueueKey("Escape", false);
    engine_->Step();
    EXPECT_EQ(ActiveScene(), "PlayerSelection");
    Click("Canvas/Back");
    EXPECT_EQ(ActiveScene(), "LevelSelection");
}

}  // namespace
}  // namespace game::test

// Turning the gameplay scene into the chosen level, and making a form the active one.

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "game/game_manager.h"
#include "tests/game/gameplay_fixture.h"

using namespace game;

using engine::GameObject;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using engine::test::Make;
using game::test::GameplayTest;
using game::test::LevelSpec;

namespace {

// Runs the start-up of a built gameplay scene and checks the chosen level, the active form and its
// spawn, the skins, the timer, the objectives and the reports about faulty scene data. The
// start-up happens in the first engine().Step() and reads the manager's choices, such as
// CurrentLevel, CurrentPlayer and materialIndex, so tests set these between Build and that step.
// Some go on to report tasks or switch forms in the running level. Recorders write switches into
// journal_ in the order they happen, and captured logs hold the messages. Positions and rotations
// are compared with a small tolerance because they pass through float arithmetic.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
// Measures the angle between the two instead of comparing components, because q and -q describe
// the same rotation.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    EXPECT_LT(Quaternion::Angle(a, b), 0.01f);
}

}  // namespace

TEST_F(GameplayTest, StartUpHidesPanelsAndFormsThenActivatesTheRobotAtTheSpawn) {
    GameController& c = Build({{}, {}});
    // The status, the stopped time and the paused sound are what a lost or paused level leaves
    // behind. The start-up has to clear them, or the new level would begin frozen and silent.
    manager().GameStatus = "Loose";
    engine::Time::SetTimeScale(0.0f);
    engine::AudioListener::SetPause(true);
    engine().Step();

    EXPECT_FALSE(manager().GameStatus.has_value());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::IsPaused());
    EXPECT_EQ(c.currentLevel, 1);
    EXPECT_EQ(c.StartLevel, 1);
    // StartPlayer counts from 1, while currentPlayer below counts from 0, so player 1 is
    // forms_[0].
    EXPECT_EQ(c.StartPlayer, 1);

    const Game_Dialogues& d = c.Game_Elements;
    // Going through pointers lets one loop cover the panels, and the name tells which one failed.
    for (auto* panel : {&d.LevelComplete, &d.FinalComplete, &d.LevelFailed, &d.GameExit,
                        &d.LoadingScreen, &d.PauseMenu, &d.HelpScreen})
        EXPECT_FALSE((*panel)->activeSelf()) << (*panel)->name();

    EXPECT_TRUE(forms_[0].object->activeSelf());
    EXPECT_TRUE(forms_[0].controls->activeSelf());
    EXPECT_TRUE(forms_[0].camera->activeSelf());
    // The forms that were not chosen have to lose their controls and camera too, not just their
    // body.
    for (int i : {1, 2}) {
        EXPECT_FALSE(forms_[i].object->activeSelf());
        EXPECT_FALSE(forms_[i].controls->activeSelf());
        EXPECT_FALSE(forms_[i].camera->activeSelf());
    }
    EXPECT_EQ(c.PlayerMain.Get(), forms_[0].object);
    EXPECT_EQ(c.currentPlayer, 0);
    ExpectNear(forms_[0].object->transform().position(), {10, 0, 2});
    ExpectSameRotation(forms_[0].object->transform().rotation(), Quaternion::Euler({0, 30, 0}));

    // The sound-effect player sits on the SFXController with its pose.
    engine::GameObject* fx = c.FX_AudioSource.Get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->name(), "FX_AudioSource");
    EXPECT_EQ(c.AudioSource_Parent.Get(), engine::GameObject::Find("SFXController"));
    // Being a child of the SFXController, the effects player also follows it later on.
    EXPECT_EQ(fx->transform().parent(), &c.AudioSource_Parent->transform());
    ExpectNear(fx->transform().position(), {3, 4, 5});
    ExpectSameRotation(fx->transform().rotation(), Quaternion::Euler({0, 90, 0}));
    ASSERT_NE(fx->GetComponent<engine::AudioSource>(), nullptr);
    EXPECT_EQ(fx->GetComponent<engine::AudioSource>()->priority, 128);

    EXPECT_EQ(logs_->Count(LogLevel::Info, "ad call: RequestBanner"), 1);
    EXPECT_EQ(logs_->Count(LogLevel::Info, "ad call: RequestInterstitial"), 1);
    // A complete scene gives neither errors nor warnings. The fault tests below build on this when
    // they compare whole message lists.
    EXPECT_TRUE(logs_->Messages(LogLevel::Error).empty());
    EXPECT_TRUE(logs_->Messages(LogLevel::Warning).empty());
}

TEST_F(GameplayTest, TheProgressFileIsLoadedOnlyWhileNoSceneHasLoadedIt) {
    for (bool loadedBefore : {false, true}) {
        SCOPED_TRACE(loadedBefore);
        Restart();
        Build({{}});
        // The flag decides whether the start-up loads. When it is already set, the planted level 5
        // and 55 coins survive. When it is not, loading replaces them with a new game's 1 and 0.
        manager().Initialized = loadedBefore;
        SaveData::Instance = SaveData(false, 5, 55);  // no file on disk: loading gives a new game
        engine().Step();
        // The flag is set after either start, so the next scene does not load again.
        EXPECT_TRUE(manager().Initialized);
        EXPECT_EQ(SaveData::Instance.Level, loadedBefore ? 5 : 1);
        EXPECT_EQ(SaveData::Instance.Coins, loadedBefore ? 55 : 0);
    }
}

TEST_F(GameplayTest, TheChosenSkinSetsTheThreeMainTextures) {
    struct Case {
        int materialIndex;
        int expected;  // texture index, or -1 for "left alone"
    };
    // Three skins in each list: every one of them is applied; past the lists' end, or below
    // 0, the materials keep what they had.
    for (Case k : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(k.materialIndex);
        Restart();
        GameController& c = Build({{}});
        // One shared texture marks every material as untouched, so any replacement can be
        // recognised.
        auto original = std::make_shared<engine::Texture>();
        // Pointers to the controller's fields, in the same order as the texture lists below, so
        // that index f means the same form in both arrays.
        std::shared_ptr<engine::Material>* materials[] = {&c.robotMaterail, &c.deerMaterail,
                                                          &c.carMaterail};
        std::vector<std::shared_ptr<engine::Texture>>* textures[] = {
            &c.robotTextures, &c.deerTextures, &c.carTextures};
        for (int f = 0; f < 3; ++f) {
            *materials[f] = std::make_shared<engine::Material>();
            (*materials[f])->mainTexture = original;
            *textures[f] = {std::make_shared<engine::Texture>(),
                            std::make_shared<engine::Texture>(),
                            std::make_shared<engine::Texture>()};
        }
        // Set before the step because the skins are applied during start-up.
        manager().materialIndex = k.materialIndex;
        engine().Step();
        for (int f = 0; f < 3; ++f) {
            // For skin 2 this is the last texture of the form's own list. For 3 and -1 it is the
            // original, so an index outside the list must leave the material alone.
            const auto& want = k.expected < 0 ? original : (*textures[f])[k.expected];
            EXPECT_EQ((*materials[f])->mainTexture, want) << "form " << f;
        }
    }
}

TEST_F(GameplayTest, AMissingSkinTextureIsWarnedAboutAndLeavesThatMaterial) {
    GameController& c = Build({{}});
    auto original = std::make_shared<engine::Texture>();
    for (auto* m : {&c.robotMaterail, &c.deerMaterail, &c.carMaterail}) {
        *m = std::make_shared<engine::Material>();
        (*m)->mainTexture = original;
    }
    c.robotTextures = {std::make_shared<engine::Texture>(), std::make_shared<engine::Texture>()};
    // The list ends at index 0, so skin 1 is just past its end.
    c.deerTextures = {std::make_shared<engine::Texture>()};  // no skin 1
    c.carTextures = {std::make_shared<engine::Texture>(), std::make_shared<engine::Texture>()};
    // The textures for the car are complete, so its warning can concern nothing but the material.
    c.carMaterail.reset();
    manager().materialIndex = 1;
    engine().Step();
    // The robot gets its skin although the other two forms cannot: each form is handled on its
    // own.
    EXPECT_EQ(c.robotMaterail->mainTexture, c.robotTextures[1]);
    EXPECT_EQ(c.deerMaterail->mainTexture, original);
    // The whole list is compared, so the order, deer before car, is part of what is checked.
    EXPECT_EQ(logs_->Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  "No deer texture at Index->1 has been assigned in the inspector !",
                  "No car material has been assigned in the inspector !"}));
}

TEST_F(GameplayTest, OtherLevelsGoAndTheChosenLevelsContentComesOnAfterTwoSeconds) {
    Build({{.objectives = 1},
           {.objectives = 2},
           {.objectives = 3, .minutes = 1, .seconds = 30},
           {.objectives = 1},
           {.objectives = 1},
           {.objectives = 1}});
    manager().CurrentLevel = 3;
    // The start-up destroys most of these objects. A Ref tests false once its object is gone,
    // whereas the plain pointers in levels_ would be left dangling. They have to be copied before
    // the first step.
    engine::Ref<engine::GameObject> content[6], spawns[6];
    for (int i = 0; i < 6; ++i) {
        content[i] = levels_[i].content;
        spawns[i] = levels_[i].spawn;
    }
    engine().Step();

    // The other levels' content and spawns are destroyed, not just switched off. Index 2 is level
    // 3, the chosen one.
    for (int i = 0; i < 6; ++i) {
        if (i == 2) continue;
        EXPECT_FALSE(content[i]) << "level " << i + 1;
        EXPECT_FALSE(spawns[i]) << "level " << i + 1;
    }
    ASSERT_TRUE(content[2]);
    EXPECT_TRUE(spawns[2]);
    // The manager's count comes from the length of the level's objective list.
    EXPECT_EQ(manager().Objectives, 3);
    EXPECT_EQ(controller_->ObjectivesLeft, 3);
    // 1 x 60 + 30 = 90. The limit is filled in even though the level is not timed.
    EXPECT_EQ(controller_->LevelTime, 90.0f);
    // The spawns differ between levels, x being 10 for level 1 and 30 for level 3, so this shows
    // that the chosen level's own spawn was used.
    ExpectNear(forms_[0].object->transform().position(), {30, 0, 2});

    // The two waits stop just before and just after the 2 s mark, which pins the delay without
    // depending on the exact frame.
    engine().StepSeconds(1.9);
    EXPECT_FALSE(content[2]->activeSelf());
    engine().StepSeconds(0.15);
    EXPECT_TRUE(content[2]->activeSelf());
}

TEST_F(GameplayTest, TheTimerIsShownAndTickingOnlyOnTimedLevels) {
    for (bool timed : {false, true}) {
        SCOPED_TRACE(timed);
        Restart();
        // Both runs have the same limit, so the flag alone decides whether there is a timer.
        GameController& c = Build({{.timed = timed, .minutes = 1}});
        engine().Step();
        EXPECT_EQ(c.isTimerEnabled, timed);
        EXPECT_EQ(c.Game_Elements.Timer->activeSelf(), timed);
        // Besides the display, the repeating tick itself must be absent, or an untimed level could
        // still run out.
        EXPECT_EQ(c.IsInvoking("GameTimer"), timed);
    }
}

TEST_F(GameplayTest, FinishPointsAndInstructionsFollowTheObjectives) {
    GameController& c = Build({{.objectives = 2}});
    engine().Step();
    auto& finish = levels_[0].finish;
    // The finish points start switched on in the scene, so it is the start-up that turned the
    // second one off.
    EXPECT_TRUE(finish[0]->activeSelf());
    EXPECT_FALSE(finish[1]->activeSelf());
    EXPECT_EQ(Instruction(), "Level 1 objective 1");
    // FinishCount is the number of the current objective counted from 1, so it is 1 before any
    // task is done.
    EXPECT_EQ(c.FinishCount, 1);

    manager().TaskComplete();
    EXPECT_FALSE(finish[0]->activeSelf());
    EXPECT_TRUE(finish[1]->activeSelf());
    EXPECT_EQ(Instruction(), "Level 1 objective 2");
    EXPECT_EQ(c.FinishCount, 2);

    manager().TaskComplete();  // the win switches the last one off
    EXPECT_FALSE(finish[0]->activeSelf());
    EXPECT_FALSE(finish[1]->activeSelf());
    // There is no third objective to move on to, so the text and the count stay at the last one.
    EXPECT_EQ(Instruction(), "Level 1 objective 2");
    EXPECT_EQ(c.FinishCount, 2);
}

TEST_F(GameplayTest, AnObjectiveWithoutFinishPointStillShowsItsInstruction) {
    GameController& c = Build({{.objectives = 3}});
    // The middle objective loses its finish point but keeps its instruction.
    c.Levels[0].Objectives[1].FinishPoint = nullptr;
    engine().Step();
    manager().TaskComplete();
    EXPECT_EQ(Instruction(), "Level 1 objective 2");
    EXPECT_EQ(c.FinishCount, 2);
    // Moving on still switches the previous point off, although there is no new one to switch on.
    EXPECT_FALSE(levels_[0].finish[0]->activeSelf());
    EXPECT_TRUE(levels_[0].finish[1]->activeSelf());  // no longer in the level: left as it was
    manager().TaskComplete();
    // The gap does not stop the sequence: the third objective gets its point and its text as
    // usual.
    EXPECT_EQ(Instruction(), "Level 1 objective 3");
    EXPECT_TRUE(levels_[0].finish[2]->activeSelf());
    EXPECT_EQ(c.FinishCount, 3);
}

TEST_F(GameplayTest, TasksBeyondTheObjectiveListLeaveTheLastObjectiveUp) {
    GameController& c = Build({{.objectives = 2}});
    engine().Step();
    // The win depends on the manager's count, which is now 4, while the level's list still has two
    // entries.
    manager().Objectives += 2;  // two enemies spawned
    auto& finish = levels_[0].finish;
    // The first task moves on to objective 2. The next two have no entry to move on to and must
    // leave that one showing.
    for (int expectedLeft : {3, 2, 1}) {
        manager().TaskComplete();
        EXPECT_EQ(manager().Objectives, expectedLeft);
        EXPECT_TRUE(finish[1]->activeSelf());
        EXPECT_EQ(Instruction(), "Level 1 objective 2");
        EXPECT_EQ(c.FinishCount, 2);
    }
    // The fourth task brings the count to 0 and wins, which switches the last finish point off.
    manager().TaskComplete();
    EXPECT_FALSE(finish[1]->activeSelf());
    // Running past the end of the list is a normal situation here and is not reported.
    EXPECT_TRUE(logs_->Messages(LogLevel::Error).empty());
}

TEST_F(GameplayTest, ItemsArePlacedAtTheirSpawnPoints) {
    GameController& c = Build({{}});
    GameObject* item = Make("Crate");
    GameObject* point = Make("CrateSpawn");
    // A pose that differs from the crate's in both position and rotation, so that copying just one
    // of them would show.
    point->transform().SetPosition({-4, 1, 7});
    point->transform().SetRotation(Quaternion::Euler({0, -45, 0}));
    c.Levels[0].Items.push_back({item, point});
    c.Levels[0].Items.push_back({nullptr, point});  // an empty entry is passed over
    engine().Step();
    ExpectNear(item->transform().position(), {-4, 1, 7});
    ExpectSameRotation(item->transform().rotation(), Quaternion::Euler({0, -45, 0}));
}

TEST_F(GameplayTest, ControlsFollowTheLevelNumber) {
    // Everything starts in the opposite state of what the level asks, so each switch shows.
    struct Case {
        int level;
        std::vector<std::string> switches;
    };
    const std::vector<Case> cases = {
        {2, {"deerRobot off", "carRobot off"}},
        {5,
         {"myRobogun off", "deerRobot on", "carRobot off", "roboRun off", "robotDeer off",
          "joystickControl off"}},
        {6,
         {"myRobogun off", "robotDeer off", "deerRobot off", "carRobot on", "roboRun off",
          "robotCar off", "joystickControl off"}},
        {7, {"deerRobot on", "carRobot on", "robotDeer on", "robotCar on", "joystickControl on"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.level);
        Restart();
        // The journal belongs to the test and would otherwise still hold the previous case's
        // switches.
        journal_.clear();
        // Level k.level has to exist, so that many default levels are built.
        std::vector<LevelSpec> levels(static_cast<std::size_t>(k.level));
        GameController& c = Build(levels);
        manager().CurrentLevel = k.level;
        std::vector<GameObject*> controls = {
            c.deerRobot.Get(), c.carRobot.Get(),  c.joystickControl.Get(), c.myRobogun.Get(),
            c.roboRun.Get(),   c.robotDeer.Get(), c.robotCar.Get()};
        for (GameObject* o : controls) {
            const std::string on = o->name() + " on";
            bool wanted = false;
            for (const auto& s : k.switches)
                if (s == on) wanted = true;
            // Switching an object to the state it already has would leave no trace, so a control
            // expected to come on starts off and the others start on. The recorder is added
            // afterwards, which keeps this preparation out of the journal.
            o->SetActive(!wanted);
            o->AddComponent<game::test::SwitchRecorder>()->journal = &journal_;
        }
        engine().Step();
        // An exact comparison also catches a switch too many, such as joystickControl being
        // touched on level 2.
        EXPECT_EQ(journal_, k.switches);
    }
}

TEST_F(GameplayTest, SwitchPlayerTurnsTheOldFormOffAndTheNewFormsPartsOn) {
    GameController& c = Build({{}});
    engine().Step();
    // Recording starts after the start-up, so the journal holds just what SwitchPlayer does.
    for (auto& f : forms_) Record({f.object, f.controls, f.camera});

    c.SwitchPlayer(2, true);
    // The old form goes off completely before the new one comes on, so two forms, cameras or
    // control panels are not on together. The deer, which takes no part, has no entry.
    EXPECT_EQ(journal_,
              (std::vector<std::string>{"Robot off", "RobotControls off", "RobotCamera off",
                                        "Car on", "CarControls on", "CarCamera on"}));
    // The reference and the index have to change together, since both say which form is being
    // played.
    EXPECT_EQ(c.PlayerMain.Get(), forms_[2].object);
    EXPECT_EQ(c.currentPlayer, 2);
}

TEST_F(GameplayTest, SwitchPlayerWithAnIndexOutsideThePlayersChangesNothing) {
    // 3 is one past the last of three forms, and -1 lies below the first.
    for (int index : {3, -1}) {
        SCOPED_TRACE(index);
        Restart();
        journal_.clear();
        GameController& c = Build({{}});
        engine().Step();
        for (auto& f : forms_) Record({f.object, f.controls, f.camera});
        engine::ScopedLogCapture logs;
        c.SwitchPlayer(index, true);
        // The index is checked before anything is switched. If the old form went off first, a bad
        // index would leave the player with no form at all.
        EXPECT_TRUE(journal_.empty());
        EXPECT_EQ(c.PlayerMain.Get(), forms_[0].object);
        EXPECT_EQ(c.currentPlayer, 0);
        EXPECT_EQ(logs->Messages(LogLevel::Error),
                  std::vector<std::string>{"Player at index-> " + std::to_string(index) +
                                           " does not exist !"});
    }
}

TEST_F(GameplayTest, ThePrimarySpawnIndexChoosesTheFormOnlyOutsideTheMenus) {
    // sessionStatus decides whether the level's primary index counts. With 0 the form is the one
    // at primaryIndex. With 1 the index is ignored, so in the last case form 0 comes on although 2
    // is asked for.
    struct Case {
        int sessionStatus;
        int primaryIndex;
        int activeForm;
    };
    for (Case k : {Case{0, 1, 1}, Case{0, 2, 2}, Case{1, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << k.sessionStatus << "/" << k.primaryIndex);
        Restart();
        GameController& c = Build({{}});
        c.Levels[0].PrimaryPlayer.PlayerIndex = k.primaryIndex;
        manager().SessionStatus = k.sessionStatus;
        engine().Step();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(forms_[i].object->activeSelf(), i == k.activeForm) << "form " << i;
        EXPECT_EQ(c.currentPlayer, k.activeForm);
        // Whichever form is chosen, it is placed at the level's spawn point.
        ExpectNear(forms_[k.activeForm].object->transform().position(), {10, 0, 2});
    }
}

TEST_F(GameplayTest, SecondarySpawnsArePlacedButStayOff) {
    GameController& c = Build({{}});
    GameObject* deerSpawn = Make("DeerSpawn");
    deerSpawn->transform().SetPosition({0, 0, 50});
    GameObject* carSpawn = Make("CarSpawn");
    carSpawn->transform().SetPosition({0, 0, 60});
    c.Levels[0].EnableSecondarySpawns = true;
    // Entry 0 names the form already in use and 7 names none. Both are reported and passed over,
    // and the valid entry after each of them is still placed.
    c.Levels[0].SecondaryPlayers = {{0, deerSpawn}, {1, deerSpawn}, {7, carSpawn}, {2, carSpawn}};
    engine().Step();

    ExpectNear(forms_[0].object->transform().position(), {10, 0, 2});  // not moved again
    ExpectNear(forms_[1].object->transform().position(), {0, 0, 50});
    ExpectNear(forms_[2].object->transform().position(), {0, 0, 60});
    // Placing a form does not switch it on: it waits there until it is needed.
    EXPECT_FALSE(forms_[1].object->activeSelf());
    EXPECT_FALSE(forms_[2].object->activeSelf());
    EXPECT_EQ(
        logs_->Messages(LogLevel::Error),
        (std::vector<std::string>{"Secondary player at Index->0 already specified as primary !",
                                  "Player at Index->7 has not been assigned in the inspector !"}));
}

TEST_F(GameplayTest, SceneDataFaultsAreReportedWithTheirTextsAndStartUpGoesOn) {
    struct Case {
        const char* name;
        // Damages one thing in an otherwise sound scene, so the messages that follow can be put
        // down to it. A plain function pointer is enough because the lambdas capture nothing and
        // reach the manager through its Instance().
        void (*spoil)(GameController&);
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        int activeForm;  // -1: none
    };
    constexpr int kUnlisted = -2;  // forms left out of Players keep their scene state
    const std::vector<Case> cases = {
        {"no players",
         [](GameController& c) { c.Players.clear(); },
         {"No Players have been assigned in the inspector !"},
         {},
         kUnlisted},
        {"no objectives",
         [](GameController& c) { c.Levels[0].Objectives.clear(); },
         {"No Objectives have been defined in the inspector !"},
         {},
         0},
        {"empty and null instructions",
         [](GameController& c) {
             // An empty instruction is warned about, but one that has no value at all is not, so a
             // single warning is expected. It names objective 2 because the message counts from 1.
             c.Levels[0].Objectives[1].Instruction = "";
             c.Levels[0].Objectives[0].Instruction.reset();
         },
         {},
         {"Please write insctruction for Level->1 Objective->2 in the inspector !"},
         0},
        {"rewards without brackets",
         [](GameController& c) { c.Levels[0].GiveReward = true; },
         {"No Rewards have been defined in the inspector !"},
         {},
         0},
        {"primary index outside the players",
         [](GameController& c) { c.Levels[0].PrimaryPlayer.PlayerIndex = 5; },
         {"Player at Index->5 has not been assigned in the inspector !"},
         {},
         -1},
        {"negative primary index",
         [](GameController& c) { c.Levels[0].PrimaryPlayer.PlayerIndex = -2; },
         {"Player at Index->-2 has not been assigned in the inspector !"},
         {},
         -1},
        {"secondary spawns switched on but none listed",
         [](GameController& c) { c.Levels[0].EnableSecondarySpawns = true; },
         {},
         {"You have not specified any secondary players for Level->1"},
         0},
        {"chosen player beyond the players",
         [](GameController& c) {
             // CurrentPlayer counts from 1, so 2 asks for the second form when just one is listed.
             // The other two are no longer in Players, so the start-up does not switch them off
             // and their state is not checked.
             c.Players.resize(1);
             GameManager::Instance().CurrentPlayer = 2;
         },
         {"Player->2 has not been assigned in the inspector !"},
         {},
         kUnlisted},
        {"chosen player zero",
         [](GameController&) { GameManager::Instance().CurrentPlayer = 0; },
         {"Player->0 has not been assigned in the inspector !"},
         {},
         -1},
    };
    // Expected messages are complete lists, so a case also fails when one fault sets off a second,
    // unplanned report.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Restart();
        GameController& c = Build({{.objectives = 2}});
        // The fault has to be in place before the step, as the start-up is what reads the scene
        // data.
        k.spoil(c);
        engine::ScopedLogCapture logs;
        engine().Step();
        EXPECT_EQ(logs->Messages(LogLevel::Error), k.errors);
        EXPECT_EQ(logs->Messages(LogLevel::Warning), k.warnings);
        if (k.activeForm != kUnlisted) {
            // With -1 the comparison is false for each i, so no form may be on: a bad player index
            // does not fall back to the first form.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(forms_[i].object->activeSelf(), i == k.activeForm) << "form " << i;
        }
        // The rest of the start-up still ran.
        EXPECT_FALSE(c.Game_Elements.PauseMenu->activeSelf());
        // The panels and the effects player are set up in spite of the fault, so one mistake in
        // the scene data does not stop the whole start-up.
        EXPECT_NE(c.FX_AudioSource.Get(), nullptr);
        // This gives 0 where the fault cleared the objectives and 2 in the other cases.
        EXPECT_EQ(manager().Objectives, static_cast<int>(c.Levels[0].Objectives.size()));
    }
}

TEST_F(GameplayTest, ALevelNumberOutsideTheLevelsStartsNoLevel) {
    // There are three levels, numbered from 1: 0 is just below them, 4 just above, and -3 is a
    // negative number.
    for (int level : {0, 4, -3}) {
        SCOPED_TRACE(level);
        Restart();
        // Level 1 is timed, so falling back to it would show up as a running timer.
        GameController& c = Build({{.timed = true, .minutes = 1}, {}, {}});
        manager().CurrentLevel = level;
        engine::ScopedLogCapture logs;
        // Three seconds go past the 2 s after which a chosen level's content would come on.
        engine().StepSeconds(3);
        EXPECT_EQ(logs->Messages(LogLevel::Error),
                  std::vector<std::string>{"Level->" + std::to_string(level) +
                                           " has not been defined in the inspector !"});
        // The progress is still loaded, since that does not depend on the level number.
        EXPECT_TRUE(manager().Initialized);
        EXPECT_FALSE(c.isTimerEnabled);
        EXPECT_FALSE(c.IsInvoking("GameTimer"));
        EXPECT_FALSE(c.Game_Elements.Timer->activeSelf());
        for (auto& parts : levels_) {
            EXPECT_FALSE(parts.content->activeSelf());
            EXPECT_TRUE(parts.finish[0]->activeSelf());  // nothing of any level was touched
        }
        // Reports that arrive anyway find no level to read.
        manager().Objectives = 1;
        // With the count at 1 this report finishes the last objective, so it also goes down the
        // win path without a level behind it.
        manager().TaskComplete();
        c.ShowInstruction();
        // No objective was ever started, so the count is still at 0 instead of the 1 a started
        // level has.
        EXPECT_EQ(c.FinishCount, 0);
    }
}

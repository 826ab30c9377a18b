/*
 * Gives each test its own engine, data folder and log capture, and turns a list of LevelSpec
 * values into a gameplay scene. Build creates the objects, wires them into the controller's fields
 * and keeps handles to them in controller_, forms_ and levels_, whose indices match the
 * controller's Players and Levels. The controller does not run until the first engine step, so a
 * test calls Build, changes fields if it needs to, steps the engine and then acts through
 * manager() or controller_.
 */
#pragma once
// A gameplay scene built in code: the controller on an object tagged "GameController", the three
// forms with their panels and cameras, the dialogue panels and labels, the change controls and a
// list of levels, each with its content, spawn point and finish points.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/game_controller.h"
#include "game/game_manager.h"
#include "save/save_data.h"
#include "tests/support/test_support.h"

using namespace game;
using namespace save;

namespace game::test {

using engine::GameObject;
using engine::test::Make;

// Writes "<name> on" / "<name> off" into a shared list when its object is switched.
class SwitchRecorder : public engine::Component {
  public:
    // Stays null until Record sets it, which happens after AddComponent has returned. A switch-on
    // reported while the component is being added is therefore not written down. The list is not
    // owned and has to outlive the component.
    std::vector<std::string>* journal = nullptr;
    void OnEnable() override {
        if (journal) journal->push_back(gameObject().name() + " on");
    }
    void OnDisable() override {
        if (journal) journal->push_back(gameObject().name() + " off");
    }
};

// Left at its defaults, a level has two objectives and no time limit. Minutes and seconds are
// copied into the level data even when timed is false.
struct LevelSpec {
    int objectives = 2;
    bool timed = false;
    int minutes = 0;
    int seconds = 0;
};

// Plain handles that own nothing. In forms_ the robot is 0, the deer 1 and the car 2.
struct Form {
    GameObject* object = nullptr;
    GameObject* controls = nullptr;
    GameObject* camera = nullptr;
};

// finish[k] is the point of the level's objective k, in the same order as Level_Data::Objectives.
struct LevelParts {
    GameObject* content = nullptr;
    GameObject* spawn = nullptr;
    std::vector<GameObject*> finish;
};

class GameplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Drops save data left by an earlier test before the new engine exists. The temporary data
        // folder is a member, so it is already in place by now.
        SaveData::ResetInstance();
        engine_ = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        // The engine has to go here and not in the destructor. Members are destroyed in reverse
        // order, so journal_ would be gone before engine_, and a SwitchRecorder reporting during
        // shutdown would write into a dead list.
        engine_.reset();
        SaveData::ResetInstance();
    }

    // A fresh engine with nothing in it, for the next case of a table test.
    void Restart() {
        // Assigning a new engine directly would construct it while the old one is still alive; the
        // reset keeps the two apart. The handles in forms_ and levels_ belong to the old scene and
        // are dropped. controller_ isn't, so call Build before using it again. Save data, log and
        // journal carry over.
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
        forms_.clear();
        levels_.clear();
    }


    // Builds the scene; the controller starts with the next engine step.
    GameController& Build(const std::vector<LevelSpec>& levels) {
        GameObject* holder = Make("GameController");
        holder->SetTag("GameController");
        controller_ = holder->AddComponent<GameController>();
        GameController& c = *controller_;

        // This order fixes the player numbers. The levels below start with PlayerIndex 0, which is
        // the robot.
        const char* names[] = {"Robot", "Deer", "Car"};
        for (const char* name : names) {
            Form f;
            f.object = Make(name);
            f.object->SetTag("Player");
            f.controls = Make(std::string(name) + "Controls");
            f.camera = Make(std::string(name) + "Camera");
            forms_.push_back(f);
            c.Players.push_back({f.object, f.controls, f.camera});
        }

        for (auto* m : {&c.robotMaterail, &c.deerMaterail, &c.carMaterail})
            *m = std::make_shared<engine::Material>();
        // Two textures per form, so a materialIndex of 0 or 1 has an entry to pick.
        for (auto* t : {&c.robotTextures, &c.deerTextures, &c.carTextures})
            *t = {std::make_shared<engine::Texture>(), std::make_shared<engine::Texture>()};

        Game_Dialogues& d = c.Game_Elements;
        d.LevelComplete = Make("LevelComplete");
        d.FinalComplete = Make("FinalComplete");
        d.LevelFailed = Make("LevelFailed");
        // Parents come before children: LevelFailed is needed to make ReasonObject, which in turn
        // holds the logo and the text.
        d.ReasonObject = Make("ReasonObject", d.LevelFailed.Get(), false);
        d.GameOverLogo = Make("GameOverLogo", d.ReasonObject.Get())->AddComponent<engine::Image>();
        d.GameOverText = Make("GameOverText", d.ReasonObject.Get())->AddComponent<engine::Text>();
        d.GameExit = Make("GameExit");
        d.PauseMenu = Make("PauseMenu");
        d.HelpScreen = Make("HelpScreen");
        d.LoadingScreen = Make("LoadingScreen");
        d.Timer = Make("Timer");
        d.Timer_txt = Make("TimerText", d.Timer.Get())->AddComponent<engine::Text>();
        d.InstructionText = Make("InstructionText")->AddComponent<engine::Text>();

        c.deerRobot = Make("deerRobot");
        c.carRobot = Make("carRobot");
        c.joystickControl = Make("joystickControl");
        c.myRobogun = Make("myRobogun");
        c.roboRun = Make("roboRun");
        c.robotDeer = Make("robotDeer");
        c.robotCar = Make("robotCar");
        c.miniMapParent = Make("miniMapParent");

        GameObject* sfx = Make("SFXController");
        // Not handed to the controller, so it can be found by its name alone. Position and turn
        // are away from zero, so that a pose taken from this object can be told from an untouched
        // one.
        sfx->transform().SetPosition({3, 4, 5});
        sfx->transform().SetRotation(engine::Quaternion::Euler({0, 90, 0}));
        c.SFX_Elements.CountDown = Make("CountDown", nullptr, false);
        c.SFX_Elements.BGMusicLoops = {Make("Music1"), Make("Music2")};
        // The clip names "win" and "lose" are what the tests look for among the playing clips.
        c.SFX_Elements.LevelCompleteSFX = engine::AudioClip::Tone("win", 30.0f);
        c.SFX_Elements.LevelFailedSFX = engine::AudioClip::Tone("lose", 30.0f);

        // Names count from 1 and indices from 0. For i = 1 this gives Level2, Spawn2 at (20, 0, 2)
        // turned by 60 degrees, and Finish2_1, Finish2_2 and so on. Each spawn has its own place
        // and turn, so starting at the wrong one shows.
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            LevelParts parts;
            parts.content = Make("Level" + n, nullptr, false);
            parts.spawn = Make("Spawn" + n);
            parts.spawn->transform().SetPosition({10.0f * static_cast<float>(i + 1), 0, 2});
            parts.spawn->transform().SetRotation(
                engine::Quaternion::Euler({0, 30.0f * static_cast<float>(i + 1), 0}));
            Level_Data data;
            data.LevelObject = parts.content;
            data.PrimaryPlayer.PlayerIndex = 0;
            data.PrimaryPlayer.SpawnPoint = parts.spawn;
            for (int k = 0; k < levels[i].objectives; ++k) {
                GameObject* point = Make("Finish" + n + "_" + std::to_string(k + 1));
                parts.finish.push_back(point);
                data.Objectives.push_back(
                    {point, "Level " + n + " objective " + std::to_string(k + 1)});
            }
            data.isTimeBased = levels[i].timed;
            data.Minutes = levels[i].minutes;
            data.Seconds = levels[i].seconds;
            // Stores a copy, so it has to follow the loop that fills parts.finish. data is moved
            // away on the next line and must not be read after that.
            levels_.push_back(parts);
            c.Levels.push_back(std::move(data));
        }
        return c;
    }

    // Sends "X on/off" of these objects into journal_ from now on.
    void Record(std::initializer_list<GameObject*> objects) {
        for (GameObject* o : objects) o->AddComponent<SwitchRecorder>()->journal = &journal_;
    }

    engine::Engine& engine() { return *engine_; }
    GameManager& manager() { return GameManager::Instance(); }
    // Needs a scene: controller_ is null until the first Build.
    std::string Instruction() const { return controller_->Game_Elements.InstructionText->text; }

    // The log capture and the data folder are declared before engine_, so they exist before the
    // engine is made and outlive it.
    engine::ScopedLogCapture logs_;
    engine::test::TempDataFolder data_{"triform-game"};
    std::unique_ptr<engine::Engine> engine_;
    GameController* controller_ = nullptr;
    std::vector<Form> forms_;
    std::vector<LevelParts> levels_;
    std::vector<std::string> journal_;
};

}  // namespace game::test

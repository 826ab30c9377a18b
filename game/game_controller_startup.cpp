// GameController: level start-up and the active form.

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ad_calls.h"
#include "game/game_controller.h"
#include "game/game_manager.h"
#include "game/session_start.h"
#include "game/switch_object.h"

namespace game {

using engine::Log;
using game::SwitchObject;

namespace {

// Gives a material skin `index` of its textures; a missing material or texture is the scene's
// fault and only warned about.
void ApplyTexture(const std::shared_ptr<engine::Material>& material,
                  const std::vector<std::shared_ptr<engine::Texture>>& textures, int index,
                  const char* form) {
    if (!material) {
        Log::Warning(std::string("No ") + form + " material has been assigned in the inspector !");
        return;
    }
    // ApplySkin has already turned away negative indexes, so the upper bound is all that is left
    // to check before the cast below.
    if (index >= static_cast<int>(textures.size())) {
        Log::Warning(std::string("No ") + form + " texture at Index->" + std::to_string(index) +
                     " has been assigned in the inspector !");
        return;
    }
    material->mainTexture = textures[static_cast<std::size_t>(index)];
}

}  // namespace

// Maps the level number, counting from 1, to its record: level 1 is Levels[0], while 0 or a number
// past the end gives nullptr. The pointer leads into the Levels vector, so it must not be kept
// across a change of that vector's size.
Level_Data* GameController::CurrentLevelData() {
    if (currentLevel < 1 || currentLevel > static_cast<std::int32_t>(Levels.size())) return nullptr;
    return &Levels[static_cast<std::size_t>(currentLevel - 1)];
}

// Sets the level up in a fixed order: session state is reset and copied, the scene is brought to a
// known state, the player is placed, the level's counters are filled, and the clock starts after
// that.
void GameController::Start() {
    RequestBannerAd();
    RequestInterstitialAd();

    ApplySkin();

    GameManager& manager = GameManager::Instance();
    // The manager outlives scene loads, so a loss from the previous attempt would still be set
    // here. IsLost would then hold the clock still and send the first check to the failure panel.
    manager.GameStatus.reset();

    // The previous level may have ended with time frozen, or been left from the pause menu with
    // audio paused. Both settings have to be undone before play.
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetPause(false);

    currentLevel = manager.CurrentLevel;
    // At this point currentPlayer is a number counting from 1. SwitchPlayer later overwrites it
    // with an index counting from 0, so code reading it must know which side of SpawnPlayers it
    // runs on.
    currentPlayer = manager.CurrentPlayer;
    StartLevel = manager.CurrentLevel;
    StartPlayer = manager.CurrentPlayer;

    Level_Data* level = CurrentLevelData();
    if (!level) {
        // Nothing of a level can be set up; the progress file is still loaded so the menus keep
        // working after the player leaves.
        Log::Error("Level->" + std::to_string(currentLevel) +
                   " has not been defined in the inspector !");
        isTimerEnabled = false;
        SwitchObject(Game_Elements.Timer, false);
        if (!manager.Initialized) InitializeGame();
        return;
    }

    // The instruction label takes each objective's text in turn: room for the longest now, so
    // that showing one in the middle of play takes no memory.
    if (engine::Text* label = Game_Elements.InstructionText.Get()) {
        // Starting from the current text means the reserve also covers what the label already
        // shows.
        std::size_t longest = label->text.size();
        for (const Objectives_Info& objective : level->Objectives)
            if (objective.Instruction) longest = std::max(longest, objective.Instruction->size());
        label->text.reserve(longest);
    }

    isTimerEnabled = level->isTimeBased;
    SwitchObject(Game_Elements.Timer, isTimerEnabled);

    // The flag lives in the manager, so the session is loaded once per run and not again for later
    // levels.
    if (!manager.Initialized) InitializeGame();
    InitializeLevel();
    InitializeAudio("FX_AudioSource");
    // The lookup has to follow InitializeAudio, which creates the object of this name. PlayOnce
    // uses the result for the win and failure sounds.
    FX_AudioSource = engine::GameObject::Find("FX_AudioSource");
    // Must come after InitializeLevel, which switches all forms off and would otherwise hide the
    // one spawned here.
    SpawnPlayers();
    ActivateLevel();
    if (!level->Objectives.empty()) ActivateFinishPoint();
    // The first tick is due without delay, so ActivateLevel must already have filled LevelTime and
    // the task count. A tick before that would count down and judge leftover values.
    if (isTimerEnabled) InvokeRepeating("GameTimer", 0.0f, 1.0f);
    ApplyControlsForLevel(manager.CurrentLevel);
}

void GameController::ApplySkin() {
    // Any skin the player could pick is applied, not only the first two: a third skin offered
    // and played as the second would be a lie. A negative index leaves the materials alone.
    const int index = GameManager::Instance().materialIndex;
    if (index < 0) return;
    // The three materials are handled independently: a missing texture for one form is warned
    // about and the others still get their skin.
    ApplyTexture(robotMaterail, robotTextures, index, "robot");
    ApplyTexture(deerMaterail, deerTextures, index, "deer");
    ApplyTexture(carMaterail, carTextures, index, "car");
}

// Chooses which transformation buttons are offered. Levels up to 4 switch two off and leave the
// rest as the scene has them, 5 leaves deerRobot as the one switched on, 6 does so with carRobot,
// and later levels switch five on. It comes last in Start, so its choice stands over earlier
// switches.
void GameController::ApplyControlsForLevel(std::int32_t level) {
    if (level <= 4) {
        SwitchObject(deerRobot, false);
        SwitchObject(carRobot, false);
    } else if (level == 5) {
        SwitchObject(myRobogun, false);
        SwitchObject(deerRobot, true);
        SwitchObject(carRobot, false);
        SwitchObject(roboRun, false);
        SwitchObject(robotDeer, false);
        SwitchObject(joystickControl, false);
    } else if (level == 6) {
        SwitchObject(myRobogun, false);
        SwitchObject(robotDeer, false);
        SwitchObject(deerRobot, false);
        SwitchObject(carRobot, true);
        SwitchObject(roboRun, false);
        SwitchObject(robotCar, false);
        SwitchObject(joystickControl, false);
    } else {
        SwitchObject(deerRobot, true);
        SwitchObject(carRobot, true);
        SwitchObject(robotDeer, true);
        SwitchObject(robotCar, true);
        SwitchObject(joystickControl, true);
    }
}

void GameController::InitializeGame() {
    StartSession();
}

// Brings panels, forms and markers to a known off state whatever the scene was saved with. What
// should be visible is switched on afterwards by SpawnPlayers and ActivateFinishPoint.
void GameController::InitializeLevel() {
    engine::Time::SetTimeScale(1.0f);

    SwitchObject(Game_Elements.LevelComplete, false);
    SwitchObject(Game_Elements.FinalComplete, false);
    SwitchObject(Game_Elements.LevelFailed, false);
    SwitchObject(Game_Elements.GameExit, false);
    SwitchObject(Game_Elements.LoadingScreen, false);
    SwitchObject(Game_Elements.PauseMenu, false);
    SwitchObject(Game_Elements.HelpScreen, false);

    if (Players.empty()) {
        Log::Error("No Players have been assigned in the inspector !");
    } else {
        // Object, controls and camera go off together for all forms; SwitchControls later brings
        // back the three belonging to a single form.
        for (Player_Attributes& player : Players) {
            SwitchObject(player.PlayerObject, false);
            SwitchObject(player.PlayerControls, false);
            SwitchObject(player.playerCamera, false);
        }
    }

    Level_Data* level = CurrentLevelData();
    if (!level) return;

    if (level->Objectives.empty()) {
        Log::Error("No Objectives have been defined in the inspector !");
    } else {
        for (std::size_t i = 0; i < level->Objectives.size(); ++i) {
            const Objectives_Info& objective = level->Objectives[i];
            SwitchObject(objective.FinishPoint, false);
            // An instruction that is absent passes without a warning; just one that is present but
            // blank is reported. ShowInstruction clears the label in both cases.
            if (objective.Instruction && objective.Instruction->empty())
                Log::Warning("Please write insctruction for Level->" +
                             std::to_string(GameManager::Instance().CurrentLevel) + " Objective->" +
                             std::to_string(i + 1) + " in the inspector !");
        }
    }

    // Items use the same placement helper as players, and an entry lacking its object or its spawn
    // point is passed over.
    for (ItemSpawner& item : level->Items)
        SetPlayerPosition(item.Item.Get(), item.SpawnPoint.Get());

    if (level->GiveReward && level->RewardLevels.empty())
        Log::Error("No Rewards have been defined in the inspector !");
}

// Builds the object that plays one-shot effects. It takes the place and rotation of SFXController
// and becomes its child; without that parent it is still created, so effects keep working.
void GameController::InitializeAudio(const std::string& name) {
    AudioSource_Parent = engine::GameObject::Find("SFXController");
    engine::GameObject* player = engine::GameObject::Create(name);
    if (engine::GameObject* parent = AudioSource_Parent.Get()) {
        player->transform().SetPosition(parent->transform().position());
        player->transform().SetRotation(parent->transform().rotation());
        player->transform().SetParent(&parent->transform());
    } else {
        Log::Warning("No SFXController found in the scene !");
    }
    player->AddComponent<engine::AudioSource>()->priority = 128;
}

void GameController::SpawnPlayers() {
    const auto count = static_cast<std::int32_t>(Players.size());
    const std::int32_t chosen = currentPlayer;  // still the player number, counting from 1
    // A chosen number of 0 or below names no form either.
    if (count == 0 || chosen < 1 || chosen - 1 >= count) {
        // An empty list stays silent here because InitializeLevel has already reported it.
        if (count != 0)
            Log::Error("Player->" + std::to_string(chosen) +
                       " has not been assigned in the inspector !");
        return;
    }

    Level_Data* level = CurrentLevelData();
    if (!level) return;

    // This index counts from 0, unlike the chosen number. With SessionStatus 1 and player 2
    // chosen, form becomes 1, whatever the level lists as primary.
    const std::int32_t primary = level->PrimaryPlayer.PlayerIndex;
    if (primary < 0 || primary >= count) {
        Log::Error("Player at Index->" + std::to_string(primary) +
                   " has not been assigned in the inspector !");
    } else {
        // From the menus the chosen player starts; the spawn's own index only counts when the
        // scene is started on its own.
        const std::int32_t form = GameManager::Instance().SessionStatus == 1 ? chosen - 1 : primary;
        // The form is moved before SwitchPlayer turns it on, so it does not appear at its old
        // place first.
        SetPlayerPosition(Players[static_cast<std::size_t>(form)].PlayerObject.Get(),
                          level->PrimaryPlayer.SpawnPoint.Get());
        SwitchPlayer(form, true);
    }

    if (!level->EnableSecondarySpawns) return;
    if (level->SecondaryPlayers.empty()) {
        Log::Warning("You have not specified any secondary players for Level->" +
                     std::to_string(currentLevel));
        return;
    }
    // Secondary forms are put in place but not switched on; they stay hidden until something
    // switches to them. A faulty entry is logged and the following ones are still placed.
    for (PlayerSpawn& spawn : level->SecondaryPlayers) {
        const std::int32_t index = spawn.PlayerIndex;
        if (index == primary)
            Log::Error("Secondary player at Index->" + std::to_string(index) +
                       " already specified as primary !");
        else if (index < 0 || index >= count)
            Log::Error("Player at Index->" + std::to_string(index) +
                       " has not been assigned in the inspector !");
        else
            SetPlayerPosition(Players[static_cast<std::size_t>(index)].PlayerObject.Get(),
                              spawn.SpawnPoint.Get());
    }
}

// Copies position and rotation and leaves scale and parent alone. If either object is missing
// nothing moves, which lets callers pass unresolved references.
void GameController::SetPlayerPosition(engine::GameObject* Player, engine::GameObject* Position) {
    if (!Player || !Position) return;
    Player->transform().SetPosition(Position->transform().position());
    Player->transform().SetRotation(Position->transform().rotation());
}

// Makes another form the played one. The old form is dealt with first, while PlayerMain still
// refers to it; then currentPlayer changes, since SwitchControls reads it, and ActivatePlayer
// points PlayerMain at the new form.
void GameController::SwitchPlayer(std::int32_t PlayerIndex, bool isActive) {
    if (PlayerIndex < 0 || PlayerIndex > static_cast<std::int32_t>(Players.size()) - 1) {
        Log::Error("Player at index-> " + std::to_string(PlayerIndex) + " does not exist !");
        return;
    }
    if (PlayerMain) DeactivatePlayer(isActive);
    currentPlayer = PlayerIndex;
    SwitchControls();
    ActivatePlayer(currentPlayer);
}

void GameController::DeactivatePlayer(bool isActive) {
    if (isActive) SwitchObject(PlayerMain, false);
}

// Leaves the form at currentPlayer on and the others off. With three forms and currentPlayer 1,
// entry 1 gets its object, controls and camera while 0 and 2 lose theirs.
void GameController::SwitchControls() {
    for (std::size_t i = 0; i < Players.size(); ++i) {
        const bool on = static_cast<std::int32_t>(i) == currentPlayer;
        SwitchObject(Players[i].PlayerObject, on);
        SwitchObject(Players[i].PlayerControls, on);
        SwitchObject(Players[i].playerCamera, on);
    }
}

void GameController::ActivatePlayer(std::int32_t PlayerIndex) {
    if (PlayerIndex < 0 || PlayerIndex >= static_cast<std::int32_t>(Players.size())) {
        Log::Error("Player at index-> " + std::to_string(PlayerIndex) + " does not exist !");
        return;
    }
    PlayerMain = Players[static_cast<std::size_t>(PlayerIndex)].PlayerObject;
    SwitchObject(PlayerMain, true);
}

// Keeps the current level and destroys the spawn points and content of the others. The records in
// Levels stay, so level numbers still match their positions: for level 3, index 2 is kept.
void GameController::ActivateLevel() {
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        if (static_cast<std::int32_t>(i) == currentLevel - 1) {
            StartRoutine(WaitForEnemies(static_cast<std::int32_t>(i)));
        } else {
            if (engine::GameObject* spawn = Levels[i].PrimaryPlayer.SpawnPoint.Get())
                engine::GameObject::Destroy(spawn);
            if (engine::GameObject* content = Levels[i].LevelObject.Get())
                engine::GameObject::Destroy(content);
        }
    }
    Level_Data* level = CurrentLevelData();
    if (!level) return;
    GameManager& manager = GameManager::Instance();
    // The open tasks start at the number of listed objectives. OnLevelCheck compares this count
    // with 0 to recognise a win.
    manager.Objectives = static_cast<std::int32_t>(level->Objectives.size());
    ObjectivesLeft = manager.Objectives;
    LevelTime = level->TimeLimit();
}

// Brings up the level's content after 2 s. The index is checked after the wait, right before it is
// used.
engine::Routine GameController::WaitForEnemies(std::int32_t i) {
    co_await engine::Wait(2.0f);
    if (i >= 0 && i < static_cast<std::int32_t>(Levels.size()))
        SwitchObject(Levels[static_cast<std::size_t>(i)].LevelObject, true);
}

// Moves the marker on by one objective per call. With three objectives, the first call shows
// marker 0, the second swaps it for 1 and the third for 2. A fourth call hides marker 2 if no task
// is open.
void GameController::ActivateFinishPoint() {
    Level_Data* level = CurrentLevelData();
    if (!level || level->Objectives.empty()) return;
    std::vector<Objectives_Info>& objectives = level->Objectives;
    const auto total = static_cast<std::int32_t>(objectives.size());
    // FinishCount is how many objectives have been shown, which makes it the index of the next one
    // too. ShowInstruction raises it, so the value is copied before that happens.
    const std::int32_t shown = FinishCount;

    if (shown == 0) {
        SwitchObject(objectives[0].FinishPoint, true);
        ShowInstruction();
    } else if (shown == total) {
        // Every objective has been shown. On the win the last marker goes; while tasks beyond
        // the objective list remain (spawned enemies), the last objective stays up.
        if (GameManager::Instance().Objectives < 1)
            SwitchObject(objectives[static_cast<std::size_t>(total - 1)].FinishPoint, false);
    } else if (shown > 0 && shown < total) {
        SwitchObject(objectives[static_cast<std::size_t>(shown - 1)].FinishPoint, false);
        SwitchObject(objectives[static_cast<std::size_t>(shown)].FinishPoint, true);
        ShowInstruction();
    }
}

// Puts the next objective's text on the label and counts it as shown. Assigning reuses the room
// Start reserved, and an objective without a text empties the label.
void GameController::ShowInstruction() {
    Level_Data* level = CurrentLevelData();
    if (!level || FinishCount < 0 ||
        FinishCount >= static_cast<std::int32_t>(level->Objectives.size()))
        return;
    const Objectives_Info& objective = level->Objectives[static_cast<std::size_t>(FinishCount)];
    if (engine::Text* label = Game_Elements.InstructionText.Get())
        label->text.assign(objective.Instruction ? *objective.Instruction : std::string_view());
    // Counted even when there is no label, otherwise the markers would stop advancing in a scene
    // without one.
    ++FinishCount;
}

// Silences the background loops and leaves the effects source on, so the win or failure sound that
// OnLevelCheck plays next can be heard.
void GameController::DisableAudio() {
    for (auto& music : SFX_Elements.BGMusicLoops) SwitchObject(music, false);
}

}  // namespace game

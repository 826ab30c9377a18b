// GameController: the level timer, the outcome of a level, rewards and the panel buttons.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ad_calls.h"
#include "game/game_controller.h"
#include "game/game_manager.h"
#include "game/scene_calls.h"
#include "game/switch_object.h"
#include "save/save_data.h"
#include "save/save_load.h"

namespace game {

using engine::Log;
using game::SwitchObject;

namespace {

// At least two digits, zero-padded, the sign in front: 5 -> "05", -1 -> "-01".
std::string TwoDigits(std::int32_t value) {
    // The value is widened to 64 bits first because the magnitude of INT32_MIN does not fit in 32
    // bits.
    const long long magnitude = std::llabs(static_cast<long long>(value));
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// A holder that no longer resolves, an object without an AudioSource or an empty clip all end in
// silence, so OnLevelCheck can call this without testing any of them.
void PlayOnce(const engine::Ref<engine::GameObject>& holder,
              const std::shared_ptr<engine::AudioClip>& clip) {
    engine::GameObject* object = holder.Get();
    engine::AudioSource* source = object ? object->GetComponent<engine::AudioSource>() : nullptr;
    if (source && clip) source->PlayOneShot(clip);
}

// The coin count stays within what a save holds; a reward past either end stops there.
std::int32_t AddCoins(std::int32_t coins, std::int32_t amount) {
    // The sum is formed in 64 bits, where two 32-bit values cannot overflow. With 2147483640
    // coins, a reward of 100 gives 2147483740, which is then cut to 2147483647.
    const std::int64_t sum = std::int64_t{coins} + amount;
    const std::int64_t kept = std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX);
    if (kept != sum)
        Log::Warning("Coins: a reward of " + std::to_string(amount) + " on " +
                     std::to_string(coins) + " goes past what a save holds; the count stays at " +
                     std::to_string(kept));
    return static_cast<std::int32_t>(kept);
}

// Why a level was lost, as the failure panel says it.
constexpr const char* kOutOfTime = "Out of time";
constexpr const char* kDestroyed = "Destroyed";

}  // namespace

// One tick of the level clock. Start schedules it with a delay of 0 and a period of 1, so the
// first tick already takes a second off: a 60 s limit shows as 00:59.
void GameController::GameTimer() {
    if (TimerPaused) return;
    GameManager& manager = GameManager::Instance();
    // The clock stands still once the level is lost or no task is open, so LevelTime keeps the
    // value at which the level ended. CalculateRewardAmount relies on that.
    if (LevelTime >= 0.0f && !manager.IsLost() && manager.Objectives >= 1) LevelTime -= 1.0f;

    // Whole seconds; a limit beyond what the clock can show reads as the largest it can.
    const auto left = static_cast<std::int32_t>(
        std::isnan(LevelTime) ? 0.0 : std::clamp<double>(LevelTime, INT32_MIN, INT32_MAX));
    // 125 seconds left gives 2 and 5, shown as "02:05".
    minutes = left / 60;
    seconds = left % 60;
    time = TwoDigits(minutes) + ":" + TwoDigits(seconds);
    engine::Text* label = Game_Elements.Timer_txt.Get();
    if (label) label->text = time;

    // The last 15 seconds: the label turns red and the countdown sound is on. The order of the two
    // switches matters, since with no open task the second one must win and silence the sound.
    if (LevelTime > 0.0f && LevelTime <= 15.0f) {
        if (label) label->color = engine::Color(1, 0, 0, 1);
        SwitchObject(SFX_Elements.CountDown, true);
        if (manager.Objectives <= 0) SwitchObject(SFX_Elements.CountDown, false);
    } else if (LevelTime == 0.0f && !manager.IsLost() && manager.Objectives >= 1) {
        SwitchObject(SFX_Elements.CountDown, false);
        // Index 0 selects States[0], so the first entry there has to be the one meant for a clock
        // that ran out.
        manager.GameLoose(0);
    }
}

// Sorts the state of the level into three cases. Open tasks and no loss move on to the next
// objective; a loss with tasks open ends in failure; a task count of exactly 0 takes the winning
// path. The reason index matters in the failure case alone.
void GameController::OnLevelCheck(std::int32_t reasonIndex) {
    GameManager& manager = GameManager::Instance();
    ObjectivesLeft = manager.Objectives;
    Level_Data* level = CurrentLevelData();
    const bool hasObjectives = level && !level->Objectives.empty();

    if (manager.Objectives >= 1 && !manager.IsLost()) {
        if (hasObjectives)
            ActivateFinishPoint();
        else
            Log::Warning("No Objectives have been defined in the inspector !");
        return;
    }

    if (manager.Objectives != 0) {
        // A count below 0 without a loss also gets here and changes nothing.
        if (!manager.IsLost()) return;
        DisableAudio();
        if (ReasonBased) SetGameOverReason(reasonIndex);
        PlayOnce(FX_AudioSource, SFX_Elements.LevelFailedSFX);
        OnLevelStatus();
        return;
    }

    // Won. A loss that came before the last task still shows the failure panel (the end
    // routine looks at GameStatus), so it earns nothing.
    if (!manager.IsLost()) levelWon_ = true;
    if (hasObjectives)
        ActivateFinishPoint();
    else
        Log::Warning("No Objectives have been defined in the inspector !");
    // Rewards come before OnLevelStatus because the end routine reaches UpdateLevel, which writes
    // the save. Coins added after that would miss the write.
    if (level && level->GiveReward) GiveRewards();
    DisableAudio();
    PlayOnce(FX_AudioSource, SFX_Elements.LevelCompleteSFX);
    OnLevelStatus();
}

void GameController::OnLevelStatus() {
    StartRoutine(LevelEndRoutine());
}

// Closes the level for both outcomes: it stops the clock, shows the matching panel after its
// delay, then asks for an ad and freezes the game.
engine::Routine GameController::LevelEndRoutine() {
    // Ends the repeating GameTimer call, so no further tick can change LevelTime or lose the level
    // while the panels come up.
    CancelInvoke();
    GameManager::Instance().PauseTimer();
    SwitchObject(SFX_Elements.CountDown, false);
    // The outcome is read once, before the first wait, so a status change during the delays cannot
    // switch the routine to the other panel.
    const bool lost = GameManager::Instance().IsLost();
    SwitchObject(miniMapParent, false);

    if (lost) {
        co_await engine::Wait(GameLooseDelay);
        SetFixedPlayerControls(false, false);
        SwitchObject(Game_Elements.LevelFailed, true);
    } else {
        // Progress is written before the delay, so a player who leaves while waiting for the panel
        // keeps the win.
        UpdateLevel();
        SetFixedPlayerControls(false, false);
        co_await engine::Wait(GameWinDelay);
        SwitchObject(currentLevel == PlayableLevels ? Game_Elements.FinalComplete
                                                    : Game_Elements.LevelComplete,
                     true);
    }

    co_await engine::Wait(2.0f);
    ShowInterstitialAd();
    // The freeze is global and outlasts this scene's panels; ResumeGame, Start and InitializeLevel
    // set the scale back to 1.
    engine::Time::SetTimeScale(0.0f);
}

// The index chooses just the icon. The wording is worked out from the clock, so it does not depend
// on how the States entries are ordered.
void GameController::SetGameOverReason(std::int32_t reasonIndex) {
    if (reasonIndex >= 0 && reasonIndex < static_cast<std::int32_t>(States.size())) {
        const GameOver& state = States[static_cast<std::size_t>(reasonIndex)];
        SwitchObject(Game_Elements.ReasonObject, true);
        if (engine::Image* logo = Game_Elements.GameOverLogo.Get()) logo->sprite = state.Icon;
        // The panel says what happened: the clock of a timed level ran out (it loses the level
        // the moment it reaches 0, and nothing loses it twice), or the machine was destroyed.
        const bool outOfTime = isTimerEnabled && LevelTime <= 0.0f;
        if (engine::Text* text = Game_Elements.GameOverText.Get())
            text->text = outOfTime ? kOutOfTime : kDestroyed;
    } else {
        Log::Error("Game over reason for index " + std::to_string(reasonIndex) +
                   " does not exist !");
    }
}

// Works out and logs an amount for each coin or other reward, but adds coins alone to the save
// data. The data is only marked as unsaved here; UpdateLevel does the writing.
void GameController::GiveRewards() {
    Level_Data* level = CurrentLevelData();
    // The kinds come from the first bracket; every bracket of a level lists the same kinds.
    if (!level || level->RewardLevels.empty() || level->RewardLevels[0].RewardInfo.empty()) {
        Log::Error("No rewards have been defined in the inspector !");
        return;
    }
    // Coins are credited once per controller, and only for a win without a loss before it. A
    // further call still calculates and logs, but adds nothing.
    const bool credit = levelWon_ && !coinsCredited_;
    const std::vector<Reward_Info>& kinds = level->RewardLevels[0].RewardInfo;
    std::int32_t coins = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const RewardTypes type = kinds[i].RewardType;
        if (type != RewardTypes::Coins && type != RewardTypes::Other) continue;
        Rewardamount = CalculateRewardAmount(static_cast<std::int32_t>(i));
        Log::Info("Reward # " + std::to_string(i) + "-> " + std::to_string(Rewardamount) + " " +
                  RewardTypeName(type));
        if (credit && type == RewardTypes::Coins) {
            save::SaveData::Instance.Coins = AddCoins(save::SaveData::Instance.Coins, Rewardamount);
            // A separate tally of this win, starting at 0: with 500 coins saved and a reward of
            // 100, the save holds 600 and CoinsEarned becomes 100.
            coins = AddCoins(coins, Rewardamount);
            progressUnsaved_ = true;
        }
    }
    if (credit) {
        coinsCredited_ = true;
        CoinsEarned = coins;
    }
}

// Turns the time left into a percentage of the limit and looks up the reward in the brackets
// containing it. When no bracket supplies an amount, the value already held in the member reward
// is returned.
std::int32_t GameController::CalculateRewardAmount(std::int32_t index) {
    Level_Data* level = CurrentLevelData();
    if (!level) return reward;
    const float limit = level->TimeLimit();
    TimePerct = LevelTime / limit * 100.0f;
    // A limit of 0 s gives no percentage at all; no bracket can match it.
    if (!std::isfinite(TimePerct) || TimePerct <= static_cast<float>(INT_MIN) ||
        TimePerct >= static_cast<float>(INT_MAX))
        return reward;
    // The range check above keeps this cast defined. INT_MAX as a float rounds up to 2147483648,
    // which is why equality is refused too. The fraction is dropped: 45 s left of 60 gives 75, and
    // 49.9 percent counts as 49.
    const auto percent = static_cast<std::int32_t>(TimePerct);
    for (std::size_t b = 0; b < level->RewardLevels.size(); ++b) {
        const Reward_Data& bracket = level->RewardLevels[b];
        // Both ends of a bracket belong to it. The loop runs on after a match, so where brackets
        // overlap the last one listed decides.
        if (bracket.MinTime > percent || percent > bracket.MaxTime) continue;
        // The index was taken from the first bracket's list, so it has to be checked against the
        // length of this one.
        if (index < 0 || index >= static_cast<std::int32_t>(bracket.RewardInfo.size())) {
            Log::Warning("Reward # " + std::to_string(index) +
                         " has not been defined for reward level " + std::to_string(b) +
                         " in the inspector !");
            continue;
        }
        reward = bracket.RewardInfo[static_cast<std::size_t>(index)].RewardAmount;
    }
    return reward;
}

// Unlocks the next level only when the level just won is the furthest one unlocked. With 4 saved,
// winning level 4 makes it 5, while winning level 2 again leaves it at 4 and at most saves coins.
void GameController::UpdateLevel() {
    // A saved level at the largest count has nothing left to unlock.
    if (currentLevel == save::SaveData::Instance.Level &&
        save::SaveData::Instance.Level < INT32_MAX) {
        Log::Info("SaveData " + std::to_string(save::SaveData::Instance.Level));
        save::SaveData::Instance.Level += 1;
        progressUnsaved_ = true;
    }
    // One write per win, carrying both the unlocked level and the coins.
    if (progressUnsaved_) {
        save::SaveLoad::SaveProgress();
        progressUnsaved_ = false;
    }
}

// Switches the controls of the first three forms. A missing slot is warned about and skipped, so
// the remaining ones are still handled.
void GameController::SetFixedPlayerControls(bool on, bool onlyActiveForms) {
    for (std::int32_t i = 0; i < 3; ++i) {
        if (i >= static_cast<std::int32_t>(Players.size())) {
            Log::Warning("Player at Index->" + std::to_string(i) +
                         " has not been assigned in the inspector !");
            continue;
        }
        Player_Attributes& player = Players[static_cast<std::size_t>(i)];
        // ResumeGame asks for this filter: without it, resuming would bring up the controls of
        // forms that are not in play.
        if (onlyActiveForms) {
            engine::GameObject* form = player.PlayerObject.Get();
            if (!form || !form->activeSelf()) continue;
        }
        SwitchObject(player.PlayerControls, on);
    }
}

// Time scale and listener pause are global settings, so both must be undone by ResumeGame, or by
// Start when the player leaves through a scene load.
void GameController::PauseGame() {
    SwitchObject(miniMapParent, false);
    engine::Time::SetTimeScale(0.0f);
    engine::AudioListener::SetPause(true);
    SetFixedPlayerControls(false, false);
}

void GameController::ResumeGame() {
    SwitchObject(miniMapParent, true);
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetPause(false);
    SetFixedPlayerControls(true, true);
}

// GameManager survives the reload and still holds CurrentLevel, so Start sets up the same level
// again.
void GameController::RetryLevel() {
    SwitchObject(Game_Elements.LoadingScreen, true);
    ReloadActiveScene();
}

void GameController::NextLevel() {
    if (currentLevel == PlayableLevels) return;
    // The step is made in GameManager because this controller's own currentLevel does not carry
    // over; the next Start reads it from there.
    GameManager::Instance().CurrentLevel += 1;
    SwitchObject(Game_Elements.LoadingScreen, true);
    LoadSceneByName(SceneName(NextScene));
}

void GameController::MainMenu() {
    SwitchObject(Game_Elements.LoadingScreen, true);
    LoadSceneByName(SceneName(PreviousScene));
}

void GameController::ShowAds(std::int32_t /*id*/) {}

}  // namespace game

// The HUD's coin count and the volume settings.

#include "game/hud_texts.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/services/data_folder.h"
#include "engine/services/preferences.h"
#include "game/game_controller.h"
#include "save/save_data.h"

using namespace game;

namespace {

// SaveData::Instance is shared by the whole process, so the test puts a fresh one back at its end.
// It uses EXPECT throughout, so a failed check does not skip that line.
TEST(CoinsText, ShowsTheCoinsAndFollowsThemOrTheCoinsTheLevelPaid) {
    engine::Engine engine;
    save::SaveData::Instance.Coins = 40;
    engine::GameObject* hud = engine::GameObject::Create("Coins");
    auto* text = hud->AddComponent<engine::Text>();
    hud->AddComponent<CoinsText>()->prefix = "Coins: ";
    engine.Step();
    EXPECT_EQ(text->text, "Coins: 40");
    save::SaveData::Instance.Coins = 65;
    // The text has to follow a change made after start-up, so one more frame must be enough to go
    // from 40 to 65.
    engine.Step();
    EXPECT_EQ(text->text, "Coins: 65");

    // The level's coins come from the gameplay controller, whatever state its start-up left it
    // in; a reward of another kind worked out after them is not shown.
    engine::GameObject* controllerObject = engine::GameObject::Create("GameController");
    controllerObject->SetTag("GameController");
    auto* controller = controllerObject->AddComponent<GameController>();
    engine::GameObject* result = engine::GameObject::Create("Reward");
    auto* rewardText = result->AddComponent<engine::Text>();
    auto* reward = result->AddComponent<CoinsText>();
    // Switches the source from the saved coins to the controller's. The save still holds 65 while
    // the expected text is "Won 0", so the two can't be mixed up.
    reward->levelReward = true;
    reward->prefix = "Won ";
    engine.Step();
    EXPECT_EQ(rewardText->text, "Won 0");
    // Two different numbers, so that showing Rewardamount in place of CoinsEarned would read "Won
    // 3".
    controller->CoinsEarned = 25;
    controller->Rewardamount = 3;
    engine.Step();
    EXPECT_EQ(rewardText->text, "Won 25");
    save::SaveData::Instance = save::SaveData();
}

TEST(VolumeSetting, StepsItsPreferenceWithinZeroToAHundredAndShowsIt) {
    engine::Engine engine;
    // The process id keeps runs at the same time apart. Ids are reused, so a folder left by an
    // earlier run is removed first; remove_all accepts a path that doesn't exist.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("triform-volume-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // Has to come before the first preference is read or written, so that the test starts with no
    // stored volume and leaves the real settings alone.
    engine::DataFolder::SetOverride(dir.string());
    engine::GameObject* row = engine::GameObject::Create("Music Volume");
    auto* label = row->AddComponent<engine::Text>();
    auto* volume = row->AddComponent<VolumeSetting>();
    volume->label = label;
    volume->step = 30;
    engine.Step();
    EXPECT_EQ(label->text, "Music 100 %");
    // Already at 100, so a step of 30 has to stop at the upper limit instead of reaching 130.
    volume->Louder();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("MusicVolume"), 100);
    // Four steps of 30 go 100, 70, 40, 10 and then 0, where the last would have reached -20. The
    // next step up gives 30, which shows that the limit itself was stored and not a value below
    // it.
    for (int i = 0; i < 4; ++i) volume->Quieter();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("MusicVolume"), 0);
    EXPECT_EQ(label->text, "Music 0 %");
    volume->Louder();
    EXPECT_EQ(label->text, "Music 30 %");
    // The setting is kept for the next run.
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("MusicVolume"), 30);
    engine::DataFolder::ClearOverride();
    std::filesystem::remove_all(dir);
}

}  // namespace

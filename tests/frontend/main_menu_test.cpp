// The main menu: its panels, the Back key on Android, the progress reset and the session start.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ads/ad_build_settings.h"
#include "frontend/main_menu.h"
#include "save/remove_ads_save_load.h"
#include "save/save_load.h"
#include "tests/frontend/frontend_fixture.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so two reads can be compared exactly. A file
// that can't be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MainMenuTest : public FrontendTest {
  protected:
    game::MainMenu* Menu() { return GameObject::Find("MainMenu")->GetComponent<game::MainMenu>(); }
    fs::path SaveFile() const { return data_.path() / "SavedGame.json"; }
    void SaveProgress(int level, int coins) {
        save::SaveData::Instance = save::SaveData(false, level, coins);
        save::SaveLoad::SaveProgress();
        save::SaveData::ResetInstance();
    }
};

TEST_F(MainMenuTest, ThePanelsOpenAndCloseFromTheirButtonsAndTheWebButtonsOpenTheBuildsPages) {
    Open("MainMenu");
    EXPECT_FALSE(Shown("Canvas/HelpScreen"));
    EXPECT_FALSE(Shown("Canvas/ExitDialogue"));

    Click("Canvas/Buttons/Help");
    EXPECT_TRUE(Shown("Canvas/HelpScreen"));
    Click("Canvas/HelpScreen/Card/Close");
    EXPECT_FALSE(Shown("Canvas/HelpScreen"));

    Click("Canvas/Buttons/Rate Us");
    Click("Canvas/Buttons/More Games");
    // The fixture's opener notes each address and opens nothing; the comparison also fixes the
    // order of the two clicks.
    EXPECT_EQ(urls_, (std::vector<std::string>{std::string(ads_build_settings::kRateUsUrl),
                                               std::string(ads_build_settings::kMoreGamesUrl)}));

    // On a desktop the Back key does nothing here.
    engine::Input::QueueKey("Escape", true);
    // The key counts as held until its release is queued, so these frames cover a long press and
    // not just the first frame of it.
    engine_->StepFrames(3);
    EXPECT_FALSE(Shown("Canvas/ExitDialogue"));
    // Let go before the platform changes, or the key still held would count as a Back press on
    // Android.
    engine::Input::QueueKey("Escape", false);
    engine_->Step();

    // On Android a held Back opens the exit dialogue, which stays after the key is let go; No
    // closes it, Yes quits.
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Input::QueueKey("Escape", true);
    engine_->StepFrames(3);
    EXPECT_TRUE(Shown("Canvas/ExitDialogue"));
    engine::Input::QueueKey("Escape", false);
    engine_->StepFrames(3);
    EXPECT_TRUE(Shown("Canvas/ExitDialogue"));
    Click("Canvas/ExitDialogue/Card/No");
    EXPECT_FALSE(Shown("Canvas/ExitDialogue"));
    EXPECT_FALSE(engine_->quitRequested());

    // A short press this time: the dialogue opens in the first Step, and the release arrives in
    // the same frame as the click on Yes, which needs the button to be on screen already.
    engine::Input::QueueKey("Escape", true);
    engine_->Step();
    engine::Input::QueueKey("Escape", false);
    Click("Canvas/ExitDialogue/Card/Yes");
    EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(MainMenuTest, EnteringTheMenuAgainDoesNotReadTheProgressFileAgain) {
    // Has to come before Open, since the menu reads the file when it starts.
    SaveProgress(4, 30);
    Open("MainMenu");
    EXPECT_TRUE(manager().Initialized);
    EXPECT_EQ(save::SaveData::Instance.Level, 4);

    // Whatever happens to the file now, the session keeps what it read.
    fs::remove(SaveFile());
    Click("Canvas/Buttons/Play");
    engine_->Step();
    ASSERT_EQ(ActiveScene(), "LevelSelection");
    Click("Canvas/Back");
    engine_->StepFrames(2);
    ASSERT_EQ(ActiveScene(), "MainMenu");
    // Coming back must not write the file again either.
    EXPECT_FALSE(fs::exists(SaveFile()));
    // A fresh save has level 1, so 4 shows that the session's values were kept.
    EXPECT_EQ(save::SaveData::Instance.Level, 4);
}

TEST_F(MainMenuTest, ResetStartsTheProgressAfreshAndLeavesTheSessionAndTheRemoveAdsFile) {
    save::RemoveAdsSaveData::Instance.RemoveAds = true;
    save::RemoveAdsSaveLoad::SaveProgress();
    const fs::path removeAds = data_.path() / "RemoveAdsSavedGame.json";
    const std::string removeAdsBefore = ReadFile(removeAds);
    ASSERT_FALSE(removeAdsBefore.empty());
    SaveProgress(5, 120);

    Open("MainMenu");
    ASSERT_EQ(save::SaveData::Instance.Level, 5);
    manager().CurrentLevel = 3;
    manager().materialIndex = 1;

    // Reset asks first; No leaves everything as it was.
    Click("Canvas/Buttons/Reset Progress");
    EXPECT_TRUE(Shown("Canvas/ResetDialogue"));
    const std::string saved = ReadFile(SaveFile());
    Click("Canvas/ResetDialogue/Card/No");
    EXPECT_FALSE(Shown("Canvas/ResetDialogue"));
    EXPECT_EQ(save::SaveData::Instance.Level, 5);
    EXPECT_EQ(save::SaveData::Instance.Coins, 120);
    EXPECT_EQ(ReadFile(SaveFile()), saved);

    Click("Canvas/Buttons/Reset Progress");
    Click("Canvas/ResetDialogue/Card/Yes");
    EXPECT_FALSE(Shown("Canvas/ResetDialogue"));
    EXPECT_EQ(save::SaveData::Instance.Level, 1);
    EXPECT_EQ(save::SaveData::Instance.Coins, 0);
    EXPECT_NE(ReadFile(SaveFile()).find("\"Level\": 1,"), std::string::npos)
        << ReadFile(SaveFile());
    EXPECT_EQ(manager().CurrentLevel, 3);
    EXPECT_EQ(manager().materialIndex, 1);
    EXPECT_TRUE(manager().Initialized);
    EXPECT_EQ(ReadFile(removeAds), removeAdsBefore);
    EXPECT_TRUE(save::RemoveAdsSaveData::Instance.RemoveAds);
    // Nothing changes on screen.
    EXPECT_FALSE(Shown("Canvas/HelpScreen"));
    EXPECT_FALSE(Shown("Canvas/ExitDialogue"));
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

}  // namespace
}  // namespace game::test

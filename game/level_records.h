#pragma once
// The data records a level is made of, edited with the gameplay scene and held by the
// GameController, and the Scenes enumeration by which scenes are loaded. They carry no
// behaviour; the controller gives them their meaning.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/scene/field_traits.h"
#include "engine/ui/ui.h"

namespace game {

// The game's scenes; a scene is loaded by its enumerator's name.
enum class Scenes : std::int32_t {
    SplashScreen = 0,
    MainMenu = 1,
    LevelSelection = 2,
    PlayerSelection = 3,
    GamePlay = 4,
};
}  // namespace game
TRIFORM_ENUM_NAMES_IN(game, Scenes, "SplashScreen", "MainMenu", "LevelSelection", "PlayerSelection",
                      "GamePlay");
namespace game {
// "MainMenu" for Scenes::MainMenu; an empty text for a value outside the enumeration.
std::string SceneName(Scenes scene);

// How many skins the player selection offers, as its contract states it for the validator: the
// gameplay scene's texture lists are indexed by the skin chosen there.
inline constexpr const char* kSkinEntries = "player selection entries";
// A skin's index picks a texture from the lists of the three materials, named in this order.
inline constexpr const char* kSkinLists[] = {"robotTextures", "deerTextures", "carTextures"};
// "robotTextures holds 2 textures for 3 skins" when the list falls short of `skins`; otherwise
// an empty text.
std::string ShortSkinList(const char* field, std::size_t textures, int skins);

enum class RewardTypes : std::int32_t {
    Coins = 0,
    Other = 1,
};
}  // namespace game
TRIFORM_ENUM_NAMES_IN(game, RewardTypes, "Coins", "Other");
namespace game {
// "Coins" or "Other"; an empty text for any other value.
std::string RewardTypeName(RewardTypes type);

// Where a form starts. Only the position and rotation of the spawn point's object are used.
struct PlayerSpawn {
    TRIFORM_RECORD(PlayerSpawn)
    std::int32_t PlayerIndex = 0;  // position in GameController::Players: 0 robot, 1 deer, 2 car
    engine::Ref<engine::GameObject> SpawnPoint;
};

// An object moved to its spawn point at start-up.
struct ItemSpawner {
    TRIFORM_RECORD(ItemSpawner)
    engine::Ref<engine::GameObject> Item;
    engine::Ref<engine::GameObject> SpawnPoint;
};

struct Objectives_Info {
    TRIFORM_RECORD(Objectives_Info)
    engine::Ref<engine::GameObject> FinishPoint;  // may be empty
    // Absent in the scene (null) is different from written as "": only the latter draws the
    // start-up warning.
    std::optional<std::string> Instruction;
};

struct Reward_Info {
    TRIFORM_RECORD(Reward_Info)
    RewardTypes RewardType = RewardTypes::Coins;
    std::int32_t RewardAmount = 0;
};

// One reward bracket: whole percent of the time limit still left at the win, both ends included.
struct Reward_Data {
    TRIFORM_RECORD(Reward_Data)
    std::int32_t MinTime = 0;
    std::int32_t MaxTime = 0;
    std::vector<Reward_Info> RewardInfo;
};

struct Level_Data {
    TRIFORM_RECORD(Level_Data)
    engine::Ref<engine::GameObject> LevelObject;
    PlayerSpawn PrimaryPlayer;
    bool EnableSecondarySpawns = false;
    std::vector<PlayerSpawn> SecondaryPlayers;
    std::vector<ItemSpawner> Items;
    std::vector<Objectives_Info> Objectives;
    bool isTimeBased = false;
    std::int32_t Minutes = 0;
    std::int32_t Seconds = 0;
    bool GiveReward = false;
    std::vector<Reward_Data> RewardLevels;

    // Minutes and Seconds as one count of seconds; worked out wide, so any field values fit.
    float TimeLimit() const {
        return static_cast<float>(std::int64_t{Minutes} * 60 + std::int64_t{Seconds});
    }
};

// One form of the player's machine.
struct Player_Attributes {
    TRIFORM_RECORD(Player_Attributes)
    engine::Ref<engine::GameObject> PlayerObject;
    engine::Ref<engine::GameObject> PlayerControls;
    engine::Ref<engine::GameObject> playerCamera;
};

struct SFX_Objects {
    TRIFORM_RECORD(SFX_Objects)
    std::vector<engine::Ref<engine::GameObject>> BGMusicLoops;
    std::shared_ptr<engine::AudioClip> LevelCompleteSFX;
    std::shared_ptr<engine::AudioClip> LevelFailedSFX;
    engine::Ref<engine::GameObject> CountDown;
};

struct Game_Dialogues {
    TRIFORM_RECORD(Game_Dialogues)
    engine::Ref<engine::GameObject> LevelComplete;
    engine::Ref<engine::GameObject> FinalComplete;
    engine::Ref<engine::GameObject> LevelFailed;
    engine::Ref<engine::GameObject> ReasonObject;
    engine::Ref<engine::Image> GameOverLogo;
    engine::Ref<engine::Text> GameOverText;
    engine::Ref<engine::GameObject> GameExit;
    engine::Ref<engine::GameObject> PauseMenu;
    engine::Ref<engine::GameObject> HelpScreen;
    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<engine::GameObject> Timer;
    engine::Ref<engine::Text> Timer_txt;
    engine::Ref<engine::Text> InstructionText;
};

// One reason for losing, shown on the failure panel.
struct GameOver {
    TRIFORM_RECORD(GameOver)
    std::shared_ptr<engine::Sprite> Icon;
    std::string Reason;
};

}  // namespace game

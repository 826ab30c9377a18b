#include "game/level_records.h"

#include "engine/scene/field_traits.h"

namespace game {

namespace {
template <class E>
std::string EnumeratorName(E value) {
    const auto& names = engine::EnumNames<E>::names;
    const auto raw = static_cast<std::int64_t>(value);
    if (raw < 0 || raw >= static_cast<std::int64_t>(names.size())) return std::string();
    return std::string(names[static_cast<std::size_t>(raw)]);
}
}  // namespace

std::string SceneName(Scenes scene) {
    return EnumeratorName(scene);
}
std::string RewardTypeName(RewardTypes type) {
    return EnumeratorName(type);
}

TRIFORM_DEFINE_TYPE(PlayerSpawn, t) {
    t.Field("PlayerIndex", &PlayerSpawn::PlayerIndex).Field("SpawnPoint", &PlayerSpawn::SpawnPoint);
}

TRIFORM_DEFINE_TYPE(ItemSpawner, t) {
    t.Field("Item", &ItemSpawner::Item).Field("SpawnPoint", &ItemSpawner::SpawnPoint);
}

TRIFORM_DEFINE_TYPE(Objectives_Info, t) {
    t.Field("FinishPoint", &Objectives_Info::FinishPoint)
        .Field("Instruction", &Objectives_Info::Instruction);
}

TRIFORM_DEFINE_TYPE(Reward_Info, t) {
    t.Field("RewardType", &Reward_Info::RewardType)
        .Field("RewardAmount", &Reward_Info::RewardAmount);
}

TRIFORM_DEFINE_TYPE(Reward_Data, t) {
    t.Field("MinTime", &Reward_Data::MinTime)
        .Field("MaxTime", &Reward_Data::MaxTime)
        .Field("RewardInfo", &Reward_Data::RewardInfo);
}

TRIFORM_DEFINE_TYPE(Level_Data, t) {
    t.Field("LevelObject", &Level_Data::LevelObject)
        .Field("PrimaryPlayer", &Level_Data::PrimaryPlayer)
        .Field("EnableSecondarySpawns", &Level_Data::EnableSecondarySpawns)
        .Field("SecondaryPlayers", &Level_Data::SecondaryPlayers)
        .Field("Items", &Level_Data::Items)
        .Field("Objectives", &Level_Data::Objectives)
        .Field("isTimeBased", &Level_Data::isTimeBased)
        .Field("Minutes", &Level_Data::Minutes)
        .Field("Seconds", &Level_Data::Seconds)
        .Field("GiveReward", &Level_Data::GiveReward)
        .Field("RewardLevels", &Level_Data::RewardLevels);
}

TRIFORM_DEFINE_TYPE(Player_Attributes, t) {
    t.Field("PlayerObject", &Player_Attributes::PlayerObject)
        .Field("PlayerControls", &Player_Attributes::PlayerControls)
        .Field("playerCamera", &Player_Attributes::playerCamera);
}

TRIFORM_DEFINE_TYPE(SFX_Objects, t) {
    t.Field("BGMusicLoops", &SFX_Objects::BGMusicLoops)
        .Field("LevelCompleteSFX", &SFX_Objects::LevelCompleteSFX)
        .Field("LevelFailedSFX", &SFX_Objects::LevelFailedSFX)
        .Field("CountDown", &SFX_Objects::CountDown);
}

TRIFORM_DEFINE_TYPE(Game_Dialogues, t) {
    t.Field("LevelComplete", &Game_Dialogues::LevelComplete)
        .Field("FinalComplete", &Game_Dialogues::FinalComplete)
        .Field("LevelFailed", &Game_Dialogues::LevelFailed)
        .Field("ReasonObject", &Game_Dialogues::ReasonObject)
        .Field("GameOverLogo", &Game_Dialogues::GameOverLogo)
        .Field("GameOverText", &Game_Dialogues::GameOverText)
        .Field("GameExit", &Game_Dialogues::GameExit)
        .Field("PauseMenu", &Game_Dialogues::PauseMenu)
        .Field("HelpScreen", &Game_Dialogues::HelpScreen)
        .Field("LoadingScreen", &Game_Dialogues::LoadingScreen)
        .Field("Timer", &Game_Dialogues::Timer)
        .Field("Timer_txt", &Game_Dialogues::Timer_txt)
        .Field("InstructionText", &Game_Dialogues::InstructionText);
}

TRIFORM_DEFINE_TYPE(GameOver, t) {
    t.Field("Icon", &GameOver::Icon).Field("Reason", &GameOver::Reason);
}

}  // namespace game

/*
 * Turns enumerators into their names, words the message for a skin list that is too short, and
 * lists the fields of the level records for the type registry. The name functions share one
 * range-checked lookup. The field tables name the members declared in the header, so a member
 * renamed or added there has to be followed here.
 */
#include "game/level_records.h"

#include <string>

#include "engine/scene/field_traits.h"

namespace game {

namespace {
template <class E>
std::string EnumeratorName(E value) {
    // The enumerator's number is the position in the name table, so the names must stand in
    // enumerator order without gaps.
    const auto& names = engine::EnumNames<E>::names;
    const auto raw = static_cast<std::int64_t>(value);
    // Checked while still signed: cast first, -1 would become a huge index. Scenes value 4 gives
    // "GamePlay", 5 gives an empty text.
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

std::string ShortSkinList(const char* field, std::size_t textures, int skins) {
    // Compared as signed numbers: against an unsigned size, a negative skin count would turn huge
    // and every list would seem short.
    if (static_cast<long long>(textures) >= skins) return {};
    return std::string(field) + " holds " + std::to_string(textures) +
           (textures == 1 ? " texture" : " textures") + " for " + std::to_string(skins) +
           (skins == 1 ? " skin" : " skins");
}

TRIFORM_DEFINE_TYPE(PlayerSpawn, t) {
    // The help text without a field name describes SpawnPoint, the last field listed.
    TRIFORM_FIELDS(t, PlayerSpawn, PlayerIndex, SpawnPoint)
        .Help("where the form starts: only the object's position and rotation count");
    t.Help("PlayerIndex", "the form: 0 robot, 1 deer, 2 car");
}

TRIFORM_DEFINE_TYPE(ItemSpawner, t) {
    TRIFORM_FIELDS(t, ItemSpawner, Item, SpawnPoint);
    t.Help("Item", "moved to its spawn point when the level starts");
}

TRIFORM_DEFINE_TYPE(Objectives_Info, t) {
    TRIFORM_FIELDS(t, Objectives_Info, FinishPoint, Instruction)
        .Help("shown with the finish point; null: none, \"\": none, with a warning");
    t.Help("FinishPoint", "switched on when this objective is the next one; may be empty");
}

TRIFORM_DEFINE_TYPE(Reward_Info, t) {
    TRIFORM_FIELDS(t, Reward_Info, RewardType, RewardAmount);
}

TRIFORM_DEFINE_TYPE(Reward_Data, t) {
    // As both ends count, brackets 0 to 49 and 50 to 100 share no value, while 0 to 50 and 50 to
    // 100 both hold 50.
    TRIFORM_FIELDS(t, Reward_Data, MinTime, MaxTime, RewardInfo);
    t.Help("MinTime", "whole percent of the time limit left at the win, from")
        .Help("MaxTime", "to, both ends included");
}

TRIFORM_DEFINE_TYPE(Level_Data, t) {
    // TimeLimit adds Minutes and Seconds up, so 1 and 30 mean the same 90 seconds as 0 and 90.
    TRIFORM_FIELDS(t, Level_Data, LevelObject, PrimaryPlayer, EnableSecondarySpawns,
                   SecondaryPlayers, Items, Objectives, isTimeBased, Minutes, Seconds, GiveReward,
                   RewardLevels);
    t.Help("LevelObject", "the level's objects; every other level's are switched off")
        .Help("PrimaryPlayer", "the form the level starts with")
        .Help("SecondaryPlayers",
              "where the other forms are placed, when EnableSecondarySpawns is set")
        .Help("Objectives", "the finish points, in order")
        .Help("isTimeBased", "whether Minutes and Seconds limit the level")
        .Help("GiveReward", "whether a win pays by RewardLevels")
        .Help("RewardLevels", "reward brackets by time left at the win");
}

TRIFORM_DEFINE_TYPE(Player_Attributes, t) {
    TRIFORM_FIELDS(t, Player_Attributes, PlayerObject, PlayerControls, playerCamera);
    t.Help("PlayerControls", "the form's on-screen control panel");
}

TRIFORM_DEFINE_TYPE(SFX_Objects, t) {
    // BGMusicLoops and CountDown refer to game objects, the other two fields hold audio clips.
    TRIFORM_FIELDS(t, SFX_Objects, BGMusicLoops, LevelCompleteSFX, LevelFailedSFX, CountDown);
}

TRIFORM_DEFINE_TYPE(Game_Dialogues, t) {
    // GameOverLogo refers to an Image; GameOverText, Timer_txt and InstructionText refer to Text
    // components; the others refer to whole game objects.
    TRIFORM_FIELDS(t, Game_Dialogues, LevelComplete, FinalComplete, LevelFailed, ReasonObject,
                   GameOverLogo, GameOverText, GameExit, PauseMenu, HelpScreen, LoadingScreen,
                   Timer, Timer_txt, InstructionText);
}

TRIFORM_DEFINE_TYPE(GameOver, t) {
    TRIFORM_FIELDS(t, GameOver, Icon, Reason);
}

}  // namespace game

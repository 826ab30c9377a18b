// The game layer's registration: the session's own classes and records, then the forms, combat
// and front-end folders, which build into the same library.

#include "game/game_types.h"

#include "combat/combat_types.h"
#include "engine/scene/field_traits.h"
#include "forms/forms_types.h"
#include "frontend/frontend_types.h"
#include "game/game_controller.h"
#include "game/game_tutorial.h"
#include "game/hud_texts.h"
#include "game/level_records.h"
#include "game/level_start_cover.h"
#include "game/object_rotator.h"

namespace game {

// Each type is added by a call of its own, including records such as PlayerSpawn or Reward_Info
// that are held inside other records. GameTutorial shows the two halves: its TRIFORM_DEFINE_TYPE
// block describes the fields and methods, and the call here puts the type into the registry. A new
// type in this folder therefore needs a line here, while one from the other three folders belongs
// in the function called for it at the end.
void RegisterGameTypes() {
    engine::TypeRegistry::Add<GameController>();
    engine::TypeRegistry::Add<GameTutorial>();
    engine::TypeRegistry::Add<LevelStartCover>();
    engine::TypeRegistry::Add<CoinsText>();
    engine::TypeRegistry::Add<VolumeSetting>();
    engine::TypeRegistry::Add<Level_Data>();
    engine::TypeRegistry::Add<PlayerSpawn>();
    engine::TypeRegistry::Add<ItemSpawner>();
    engine::TypeRegistry::Add<Objectives_Info>();
    engine::TypeRegistry::Add<Reward_Data>();
    engine::TypeRegistry::Add<Reward_Info>();
    engine::TypeRegistry::Add<Player_Attributes>();
    engine::TypeRegistry::Add<SFX_Objects>();
    engine::TypeRegistry::Add<Game_Dialogues>();
    engine::TypeRegistry::Add<GameOver>();
    engine::TypeRegistry::Add<ObjectRotator>();
    game::RegisterFormsTypes();
    game::RegisterCombatTypes();
    game::RegisterFrontendTypes();
}

}  // namespace game

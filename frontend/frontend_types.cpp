/*
 * Adds the front end's types to the engine's type registry, one call per type. PlayerAttributes
 * and Selection_Elements are records held inside PlayerSelection, not components of their own.
 */
#include "frontend/frontend_types.h"

#include "engine/scene/field_traits.h"
#include "frontend/level_selection.h"
#include "frontend/main_menu.h"
#include "frontend/player_selection.h"
#include "frontend/splash_screen.h"

namespace game {

void RegisterFrontendTypes() {
    engine::TypeRegistry::Add<SplashScreen>();
    engine::TypeRegistry::Add<MainMenu>();
    engine::TypeRegistry::Add<LevelSelection>();
    engine::TypeRegistry::Add<PlayerSelection>();
    engine::TypeRegistry::Add<PlayerAttributes>();
    engine::TypeRegistry::Add<Selection_Elements>();
}

}  // namespace game

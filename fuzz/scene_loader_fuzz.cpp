// A scene file as a modder may write it: any bytes, loaded into a running engine with every
// component the game knows, then run for a few frames. Errors are logged and the game goes on;
// nothing may crash, read out of bounds or hang.

#include <cstdint>
#include <string>

#include "app/runner.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const app::RunHooks hooks = app::DefaultRunHooks();
    if (hooks.registerTypes) hooks.registerTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string scenes = [] {
        std::filesystem::create_directories(fuzz::ScratchFolder() + "/scenes");
        return fuzz::ScratchFolder() + "/scenes";
    }();
    fuzz::PutFile("scenes/Fuzz.json", data, size);
    engine::DataFolder::SetOverride(fuzz::ScratchFolder() + "/data");
    engine::SceneManager::SetScenesDirectory(scenes);
    engine::SceneManager::SetTemplatesDirectory(TRIFORM_CONTENT_DIR "/templates");
    engine::SceneManager::SetAssetsDirectory(TRIFORM_CONTENT_DIR "/assets");

    engine::ScopedLogCapture log;  // keeps the console quiet; what is logged is not checked
    engine::Engine engine;
    const app::RunHooks hooks = app::DefaultRunHooks();
    if (hooks.createSystems) hooks.createSystems();
    if (engine::SceneManager::LoadScene("Fuzz")) engine.StepFrames(3);
    return 0;
}

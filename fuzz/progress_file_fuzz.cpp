// The progress file as it may be found on a device: any bytes at all. Whatever the file held,
// a load leaves a record whose digest matches its values, and the file it leaves behind loads
// again without a reset.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/services/data_folder.h"
#include "fuzz/scratch_folder.h"
#include "save/save_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using save::SaveData;
    using save::SaveLoad;
    engine::DataFolder::SetOverride(fuzz::ScratchFolder());
    fuzz::PutFile("SavedGame.json", data, size);
    SaveData::ResetInstance();
    engine::ScopedLogCapture log;
    SaveLoad::LoadProgress();
    if (SaveLoad::HashGenerator(SaveLoad::SaveObjectJSON()) != SaveData::Instance.hashOfSaveData) {
        std::fprintf(stderr, "the record in use does not match its digest\n");
        std::abort();
    }
    const SaveData first = SaveData::Instance;
    log->Clear();
    SaveData::ResetInstance();
    SaveLoad::LoadProgress();
    if (!log->Messages(engine::LogLevel::Warning).empty() ||
        SaveData::Instance.Level != first.Level || SaveData::Instance.Coins != first.Coins ||
        SaveData::Instance.RemoveAds != first.RemoveAds) {
        std::fprintf(stderr, "the file a load left behind does not load back the same\n");
        std::abort();
    }
    return 0;
}

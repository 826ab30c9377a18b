// The remove-ads file as it may be found on a device: any bytes at all. Whatever the file held,
// a load leaves a record whose digest matches its values, and the file it leaves behind loads
// again without a reset.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/services/data_folder.h"
#include "fuzz/scratch_folder.h"
#include "save/remove_ads_save_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using save::RemoveAdsSaveData;
    using save::RemoveAdsSaveLoad;
    engine::DataFolder::SetOverride(fuzz::ScratchFolder());
    fuzz::PutFile("RemoveAdsSavedGame.json", data, size);
    RemoveAdsSaveData::ResetInstance();
    engine::ScopedLogCapture log;
    RemoveAdsSaveLoad::LoadProgress();
    if (RemoveAdsSaveLoad::HashGenerator(RemoveAdsSaveLoad::SaveObjectJSON()) !=
        RemoveAdsSaveData::Instance.hashOfSaveData) {
        std::fprintf(stderr, "the record in use does not match its digest\n");
        std::abort();
    }
    const RemoveAdsSaveData first = RemoveAdsSaveData::Instance;
    log->Clear();
    RemoveAdsSaveData::ResetInstance();
    RemoveAdsSaveLoad::LoadProgress();
    if (!log->Messages(engine::LogLevel::Warning).empty() ||
        RemoveAdsSaveData::Instance.RemoveAds != first.RemoveAds) {
        std::fprintf(stderr, "the file a load left behind does not load back the same\n");
        std::abort();
    }
    return 0;
}

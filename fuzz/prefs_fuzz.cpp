// prefs.json as it may be found: any bytes. Reading it never fails the game, and whatever it
// held, the next change is written and reads back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/services/data_folder.h"
#include "engine/services/preferences.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using engine::PlayerPrefs;
    engine::DataFolder::SetOverride(fuzz::ScratchFolder());
    fuzz::PutFile(PlayerPrefs::kFileName, data, size);
    PlayerPrefs::Reload();
    (void)PlayerPrefs::GetInt("Agree", -1);
    (void)PlayerPrefs::GetString("Name");
    const int before = PlayerPrefs::GetInt("Counter", 0);
    const int after = before == 7 ? 8 : 7;
    PlayerPrefs::SetInt("Counter", after);
    PlayerPrefs::Reload();
    if (PlayerPrefs::GetInt("Counter", 0) != after) {
        std::fprintf(stderr, "a change did not read back after a reload\n");
        std::abort();
    }
    return 0;
}

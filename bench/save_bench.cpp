// What the digest, the layout and the data folder cost on top of the atomic write itself:
// SaveProgress against a raw write of the same bytes with the same fsync, rename and fsync of
// the folder, taken in turns in one run so both see the same disk. The "ratio" counter is
// SaveProgress / raw; "raw_no_folder_sync_us" is the raw write without the folder's fsync, what
// the durability of the rename costs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/services/data_folder.h"
#include "engine/services/text_file.h"
#include "save/save_load.h"

using namespace save;

namespace {

using Clock = std::chrono::steady_clock;

void RawWrite(const std::string& path, const std::string& bytes, bool syncFolder = true) {
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
        std::perror("raw write");
        std::abort();
    }
    if (!syncFolder) return;
    std::string folder = std::filesystem::path(path).parent_path();
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0 || close(dir) != 0) {
        std::perror("raw folder sync");
        std::abort();
    }
}

void BM_SaveProgressVsRawWrite(benchmark::State& state) {
    std::string dir = std::filesystem::temp_directory_path() / "triform-bench-save-XXXXXX";
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::DataFolder::SetOverride(dir);
    SaveData::Instance = SaveData(false, 3, 120);
    SaveLoad::SaveProgress();
    const std::string bytes = engine::TextFile::Read(SaveLoad::GetSavePath()).value_or("");
    const std::string rawPath = dir + "/Raw.json";

    Clock::duration save{}, raw{}, rawNoSync{};
    bool saveFirst = true;
    for (auto _ : state) {
        auto s0 = Clock::now();
        RawWrite(rawPath, bytes, /*syncFolder=*/false);
        rawNoSync += Clock::now() - s0;
        // Taking turns at going first keeps whatever the disk does to the first write even.
        auto t0 = Clock::now();
        if (saveFirst)
            SaveLoad::SaveProgress();
        else
            RawWrite(rawPath, bytes);
        auto t1 = Clock::now();
        if (saveFirst)
            RawWrite(rawPath, bytes);
        else
            SaveLoad::SaveProgress();
        auto t2 = Clock::now();
        save += saveFirst ? t1 - t0 : t2 - t1;
        raw += saveFirst ? t2 - t1 : t1 - t0;
        saveFirst = !saveFirst;
    }

    auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["save_us"] = us(save);
    state.counters["raw_us"] = us(raw);
    state.counters["ratio"] = us(save) / us(raw);
    state.counters["raw_no_folder_sync_us"] = us(rawNoSync);

    engine::DataFolder::ClearOverride();
    SaveData::ResetInstance();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_SaveProgressVsRawWrite)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();

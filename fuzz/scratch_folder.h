#pragma once
// A data folder of the fuzzer's own, made once per process and removed at exit, so
// that the readers under test go through the same file layer the game uses.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

inline const std::string& ScratchFolder() {
    static const std::string dir = [] {
        // In memory where there is a tmpfs: the saves flush every file they write.
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string templ = (base / "triform-fuzz-XXXXXX").string();
        if (!mkdtemp(templ.data())) {
            std::perror("triform fuzz: no scratch folder");
            std::abort();
        }
        static std::string removeAtExit;
        removeAtExit = templ;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return templ;
    }();
    return dir;
}

// Puts the bytes at `name` in the scratch folder exactly as they are (no temporary file: the
// text is the input, whatever it holds).
inline std::string PutFile(std::string_view name, const std::uint8_t* data, std::size_t size) {
    std::string path = ScratchFolder() + "/" + std::string(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror("triform fuzz: cannot write the input");
        std::abort();
    }
    return path;
}

}  // namespace fuzz

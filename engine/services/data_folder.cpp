#include "engine/services/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/services/text_file.h"

namespace engine {
namespace {

std::string& Override() {
    static std::string dir;
    return dir;
}

// The folder whose leftovers were cleared last; a folder is cleared when the game first opens it.
std::string& Cleared() {
    static std::string dir;
    return dir;
}

std::string NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = NonEmptyEnv("HOME");
    if (!home.empty()) return home;
    // A service started without HOME still has a password entry.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return ".";
}

std::string Resolve() {
    if (!Override().empty()) return Override();
    if (std::string dir = NonEmptyEnv("TRIFORM_DATA_DIR"); !dir.empty()) return dir;
    // The XDG rules say a relative XDG_DATA_HOME is invalid and to be ignored.
    if (std::string xdg = NonEmptyEnv("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return xdg + "/triform";
    return HomeFolder() + "/.local/share/triform";
}

}  // namespace

std::string DataFolder::Path() {
    std::string dir = Resolve();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        Log::Error("Could not create the data folder " + dir + ": " + ec.message());
        return dir;
    }
    if (Cleared() != dir) {
        Cleared() = dir;
        TextFile::RemoveStaleTemporaryFiles(dir);
    }
    return dir;
}

std::string DataFolder::File(std::string_view name) {
    std::string path = Path();
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

void DataFolder::SetOverride(std::string dir) {
    Override() = std::move(dir);
}

void DataFolder::ClearOverride() {
    Override().clear();
}

}  // namespace engine

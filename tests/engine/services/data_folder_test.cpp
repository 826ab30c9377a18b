/*
 * Checks the order in which DataFolder::Path picks its folder: an override, then TRIFORM_DATA_DIR,
 * then XDG_DATA_HOME, then HOME. The first test adds stronger sources while HOME stays set, so
 * each result shows precedence. Environment and override belong to the whole process, so ScopedEnv
 * puts variables back and both tests clear the override.
 */
#include "engine/services/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/log.h"

namespace fs = std::filesystem;
using engine::DataFolder;

using namespace engine;

namespace {

// Sets or unsets one variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before the change, because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Not a copy: the name must outlive the object, as the literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(DataFolder, OverrideThenEnvironmentThenXdgThenHome) {
    std::string root =
        fs::temp_directory_path() / ("triform-data-folder-" + std::to_string(getpid()));
    fs::remove_all(root);
    ScopedEnv home("HOME", (root + "/home").c_str());
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv dataDir("TRIFORM_DATA_DIR", nullptr);
    DataFolder::ClearOverride();

    EXPECT_EQ(DataFolder::Path(), root + "/home/.local/share/triform");
    EXPECT_TRUE(fs::is_directory(root + "/home/.local/share/triform"));

    {
        ScopedEnv relative("XDG_DATA_HOME", "relative/is/ignored");
        EXPECT_EQ(DataFolder::Path(), root + "/home/.local/share/triform");
    }
    // Scopes on one variable nest. Destructors run in reverse, so this one restores the unset
    // state and xdg then restores what the test found.
    ScopedEnv xdgSet("XDG_DATA_HOME", (root + "/xdg").c_str());
    EXPECT_EQ(DataFolder::Path(), root + "/xdg/triform");

    ScopedEnv dataDirSet("TRIFORM_DATA_DIR", (root + "/env").c_str());
    EXPECT_EQ(DataFolder::Path(), root + "/env");

    DataFolder::SetOverride(root + "/override/");
    // Path keeps the trailing slash as given; File must not add a second one.
    EXPECT_EQ(DataFolder::Path(), root + "/override/");
    EXPECT_TRUE(fs::is_directory(root + "/override"));
    EXPECT_EQ(DataFolder::File("a.json"), root + "/override/a.json");
    DataFolder::SetOverride(root + "/override");
    EXPECT_EQ(DataFolder::File("a.json"), root + "/override/a.json");

    DataFolder::ClearOverride();
    EXPECT_EQ(DataFolder::Path(), root + "/env");
    fs::remove_all(root);
}

TEST(DataFolder, FolderThatCannotBeMadeIsLoggedNotThrown) {
    std::string blocker =
        fs::temp_directory_path() / ("triform-blocker-" + std::to_string(getpid()));
    {
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    engine::ScopedLogCapture log;
    // A regular file where the parent folder should be makes creation fail even for root.
    DataFolder::SetOverride(blocker + "/triform");
    EXPECT_EQ(DataFolder::Path(), blocker + "/triform");
    EXPECT_EQ(log->CountContaining(engine::LogLevel::Error, blocker + "/triform"), 1);
    DataFolder::ClearOverride();
    fs::remove(blocker);
}

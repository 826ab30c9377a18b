#pragma once
// Helpers the test programs share: objects made in code for table tests, and a data folder of
// a test's own that is gone again when the test ends.

#include <filesystem>
#include <string>

#include "engine/core/game_object.h"

namespace engine::test {

// A new object named `name`. Under `parent` it sits where the parent is (its local place is the
// origin); `active` false makes it switched off.
GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool active = true);

// A fresh, empty folder under the temporary folder, whose name starts with `prefix`, made the
// game's data folder while the object lives. The destructor removes it and the override.
class TempDataFolder {
  public:
    explicit TempDataFolder(const std::string& prefix);
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace engine::test

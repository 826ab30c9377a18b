#pragma once
// Helpers the test programs share: a bare engine stepped by hand, objects made in code for
// table tests, a data folder of a test's own that is gone again when the test ends, and a run
// of another program (the built game) with its console output kept in a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine::test {

// A new object named `name`. Under `parent` it sits where the parent is (its local place is the
// origin); `active` false makes it switched off.
GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool active = true);

// A fresh engine for each test, its clock stepped by hand (60 frames a second), and the log
// caught. Content folders a test sets are reset when it ends.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { Restart(); }
    void TearDown() override;
    // A fresh engine for the next case of a table.
    void Restart() {
        engine_.reset();
        engine_ = std::make_unique<Engine>();
    }
    // Steps whole frames until at least `seconds` more game time has passed.
    void Run(double seconds) { engine_->StepSeconds(seconds); }
    void Frames(int n) { engine_->StepFrames(n); }

    ScopedLogCapture logs_;
    std::unique_ptr<Engine> engine_;
};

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

namespace app::test {

// Runs a program (`args[0]`, with the rest as its arguments) to its end, its console output
// added to the file `console`. Returns its exit code, 128 + the signal that ended it, or -1
// when it could not be started.
int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& console);

}  // namespace app::test

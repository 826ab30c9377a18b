// What the tests of the built executable share: a folder of their own for each test, kept when
// the test fails so that its logs, console output and saves can be looked at, and a run of
// `triform` whose console output goes to the folder's console.txt.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace app::test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RunFolderTest : public ::testing::Test {
  protected:
    // The folder is made under the temporary folder with a name that starts with `prefix`.
    explicit RunFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        std::string dir = (fs::temp_directory_path() / (prefix_ + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        if (HasFailure())
            std::fprintf(stderr, "run files kept in %s\n", dir_.c_str());
        else
            fs::remove_all(dir_);
    }

    fs::path Path(const std::string& name) const { return dir_ / name; }
    fs::path DataDir() const { return dir_ / "data"; }

    // Runs one command of the program with these arguments; its console output is added to
    // console.txt. Returns the exit code, or -1 when the program could not be started.
    int Command(const std::string& command, const std::vector<std::string>& args) const {
        std::vector<std::string> all = {TRIFORM_EXE, command};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(all, Path("console.txt"));
    }

    fs::path dir_;

  private:
    std::string prefix_;
};

}  // namespace app::test

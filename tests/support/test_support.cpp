/*
 * Builds objects for tests, takes down the engine after each one, lends a test a temporary data
 * folder, and runs other programs to their end. The content folders and the data folder override
 * are shared by the whole process, so teardown and the destructor put them back for the next test.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/scene/content_paths.h"
#include "engine/services/data_folder.h"

extern char** environ;

namespace engine::test {

GameObject* Make(const std::string& name, GameObject* parent, bool active) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    o->SetActive(active);
    return o;
}

void EngineTest::TearDown() {
    // The engine goes first, so nothing it does while closing sees the folders already reset.
    engine_.reset();
    ContentPaths::Reset();
}

TempDataFolder::TempDataFolder(const std::string& prefix) {
    std::string dir = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the real name over the six X's in place, so dir holds the final path
    // afterwards.
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror(("cannot make a folder like " + dir).c_str());
        std::abort();
    }
    path_ = dir;
    DataFolder::SetOverride(path_.string());
}

TempDataFolder::~TempDataFolder() {
    DataFolder::ClearOverride();
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace engine::test

namespace app::test {

int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& console) {
    if (args.empty()) return -1;
    // A copy, because argv needs writable strings. It must not change once the pointers are taken.
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string consoleFile = console.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, consoleFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the open, so that stderr joins the file and not the old stdout.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace app::test

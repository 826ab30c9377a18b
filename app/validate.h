#pragma once
// `triform validate`: checks every scene and template of a content folder without playing it.
// Each is built as the game would build it (its objects wake, nothing starts or steps), and
// what that says in the log is a problem. Then every component is asked by its class what it
// needs of its object and scene (the contract each class states beside its field table: names,
// tags, children taken by index, the tasks of each level against its objectives, ...), and each
// level of the gameplay scene is checked for whether the player can walk from its spawn to its
// finish points, pickups and targets on the nav mesh the game would build. One line a problem,
// naming the file and the object.

#include <ostream>
#include <string>
#include <vector>

#include "app/runner.h"

namespace app {

struct Problem {
    std::string file;  // "scenes/GamePlay.json", "templates/Soldier.json"
    std::string what;  // names the object where there is one
};

// The names of the .json files in `dir` without their ending, sorted; with `skipIndex`, not a
// scenes folder's index.json. None when the folder cannot be read.
std::vector<std::string> JsonFileNames(const std::string& dir, bool skipIndex);

// The scenes folder's scenes (and the templates folder beside it), checked in name order.
std::vector<Problem> ValidateContent(const std::string& scenesDir, const RunHooks& hooks);

// Prints the problems, one a line, and a closing count; the exit code: 0 when there are none,
// kExitValidationFailed otherwise.
int ReportProblems(const std::vector<Problem>& problems, std::ostream& out);

constexpr int kExitValidationFailed = 1;

}  // namespace app

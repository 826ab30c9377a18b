#pragma once
// The `triform` command line: `triform run [options]` and `triform play [options]`.

#include <string>

#include "app/run_options.h"

namespace app {

struct CommandLine {
    // False when the process should stop with exitCode: help was asked for (0) or the arguments
    // were bad (kExitBadArguments).
    bool proceed = false;
    int exitCode = kExitOk;
    RunOptions options;
    std::string output;  // help text, for stdout
    std::string errors;  // what was wrong, for stderr
};

// argv[0] is the program name, as main() gets it.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace app

#pragma once
// The folder every file the game keeps lives in. Resolved on each call, in this order: the
// override (the --data-dir option), TRIFORM_DATA_DIR, $XDG_DATA_HOME/triform,
// ~/.local/share/triform.

#include <string>
#include <string_view>

namespace engine {

class DataFolder {
  public:
    // The folder, created with its parents when missing. A folder that cannot be created is
    // logged as an error and its path returned anyway: the file operation that follows fails
    // and says so itself. The first call that opens a folder (and the first after the folder
    // changed) clears the temporary files that saves killed half-way left in it.
    static std::string Path();
    // Path() joined with a file name; no separator is added when the folder already ends in one.
    static std::string File(std::string_view name);

    static void SetOverride(std::string dir);
    static void ClearOverride();
};

}  // namespace engine

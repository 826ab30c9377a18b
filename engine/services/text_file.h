#pragma once
// Whole-file text operations. Nothing here throws; failures are return values, and Write and
// Delete log their own errors with the path and the system's reason.

#include <optional>
#include <string>
#include <string_view>

namespace engine::TextFile {

// True when something other than a folder is at the path.
bool Exists(const std::string& path);

// The whole file. Without a file at the path the result is empty and *error is cleared; any
// other failure gives an empty result and the system's reason in *error. Logs nothing: what a
// failed read means is the caller's to say.
std::optional<std::string> Read(const std::string& path, std::string* error = nullptr);

// Replaces the file as one step: the text goes to a temporary file in the same folder, is
// flushed to the disk and renamed over the old file. On failure the old file is left exactly
// as it was, the temporary file is removed, an error naming the path and the reason is logged
// and the result is false. The file written is readable and writable by its owner only.
bool Write(const std::string& path, std::string_view text);

// True when no file is left at the path (also when there was none); a failure is logged.
bool Delete(const std::string& path);

}  // namespace engine::TextFile

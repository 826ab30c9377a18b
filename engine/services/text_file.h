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
// flushed to the disk and renamed over the old file, and then the folder itself is flushed, so
// that once the result is true a power cut cannot bring the old file back. On failure the old
// file is left exactly as it was (unless only the folder's flush failed), the temporary file is
// removed, an error naming the path and the reason is logged and the result is false. The file
// written is readable and writable by its owner only. A file of its own (no link) that already
// holds exactly the text with those rights is left as it is, and the result is true.
bool Write(const std::string& path, std::string_view text);

// Whether a name in a folder is one of Write's temporary files: "." + target name + "." + six
// letters or digits. A save killed half-way leaves one behind.
bool IsTemporaryName(std::string_view name);

// Removes the temporary files a killed save left in the folder (only names of Write's own
// making); returns how many went. Removals are logged as one warning.
int RemoveStaleTemporaryFiles(const std::string& folder);

// True when no file is left at the path (also when there was none); a failure is logged.
bool Delete(const std::string& path);

// For tests only: from now on Read of exactly this path fails with the error `err` as if the
// system had said so (a failure that root cannot get past). An err of 0 ends it.
void FailReadsForTesting(const std::string& path, int err);

}  // namespace engine::TextFile

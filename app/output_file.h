#pragma once
// A file the run writes line by line as it goes (snapshots, the JSON log). Every write is
// checked, flushed and the close too, so that a full disk or a device that takes nothing is
// told (the run then fails) rather than leaving an empty or cut file behind without a word.

#include <cstdio>
#include <string>
#include <string_view>

namespace app {

class OutputFile {
  public:
    // Opens (truncates) the file; ok() tells whether that worked, error() why not.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool ok() const { return file_ != nullptr && error_.empty(); }
    // Appends and flushes; after the first failure nothing more is written.
    void Write(std::string_view text);
    // Closes the file; false when it or any write before it failed.
    bool Close();
    // Why the file could not be opened or written, empty while all is well.
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

  private:
    void Fail(int err);
    std::string path_;
    std::FILE* file_;
    std::string error_;
};

}  // namespace app

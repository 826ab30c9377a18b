/*
 * Wraps a C file handle and keeps the text of the first failure in opening, writing or closing;
 * after one, writes are skipped, but the handle is still closed.
 */
#include "app/output_file.h"

#include <cerrno>
#include <cstring>

namespace app {

OutputFile::OutputFile(const std::string& path)
    : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) Fail(errno);
}

OutputFile::~OutputFile() {
    Close();
}

void OutputFile::Fail(int err) {
    if (error_.empty()) error_ = err ? std::strerror(err) : "the file could not be written";
}

void OutputFile::Write(std::string_view text) {
    if (!ok()) return;
    // Cleared so that a failure which sets no errno is not explained by an older error.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
        Fail(errno);
}

bool OutputFile::Close() {
    if (file_) {
        errno = 0;
        if (std::fclose(file_) != 0) Fail(errno);
        file_ = nullptr;
    }
    return error_.empty();
}

}  // namespace app

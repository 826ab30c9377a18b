#include "engine/services/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

namespace engine::TextFile {
namespace {

std::string Reason(int err) {
    return std::strerror(err);
}

void LogWriteError(const std::string& path, int err) {
    Log::Error("Could not write " + path + ": " + Reason(err));
}

// The temporary file's name template: hidden, beside the target, so the rename stays on one
// file system and a crash leaves nothing that looks like the real file.
std::string TempTemplate(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + name + ".XXXXXX";
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> Read(const std::string& path, std::string* error) {
    std::string ignored;
    std::string& err = error ? *error : ignored;
    err.clear();

    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) err = Reason(errno);
        return std::nullopt;
    }
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            err = Reason(errno);
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

bool Write(const std::string& path, std::string_view text) {
    std::string temp = TempTemplate(path);
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        LogWriteError(path, errno);
        return false;
    }
    int err = 0;
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        LogWriteError(path, err);
        return false;
    }
    return true;
}

bool Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    Log::Error("Could not delete " + path + ": " + Reason(errno));
    return false;
}

}  // namespace engine::TextFile

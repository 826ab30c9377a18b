/*
 * Reads, replaces and deletes whole files through POSIX calls, turning failures into return
 * values. A write first compares the target with the new text, then goes through a temporary file,
 * a flush, a rename and a flush of the folder, in that order. The name given to the temporary file
 * and the test that recognises such names must agree, because the clean-up deletes by that test. A
 * table of injected errors, shared by the read and its test hook, is consulted before the disk is
 * touched.
 */
#include "engine/services/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "engine/core/log.h"

namespace engine::TextFile {
namespace {

std::string Reason(int err) {
    return std::strerror(err);
}

// The error number is passed in rather than read from errno here, since a clean-up call such as
// unlink may have changed errno by then.
void LogWriteError(const std::string& path, int err) {
    Log::Error("Could not write " + path + ": " + Reason(err));
}

// The temporary file's name template: hidden, beside the target, so the rename stays on one
// file system and a crash leaves nothing that looks like the real file.
std::string TempTemplate(const std::string& path) {
    // "data/prefs.json" gives "data/.prefs.json.XXXXXX"; a bare "prefs.json" gives
    // ".prefs.json.XXXXXX". IsTemporaryName takes this shape apart again, so the two change
    // together.
    std::string::size_type slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + name + ".XXXXXX";
}

// The folder to flush after a rename: "data/prefs.json" gives "data", "/prefs.json" gives "/", and
// a bare name gives ".", because an empty path cannot be opened.
std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The rename is only lasting once the folder's entry is on the disk as well.
int SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // A file system that cannot flush a folder has nothing more to flush.
        if (errno != EINVAL && errno != ENOTSUP) err = errno;
        break;
    }
    ::close(fd);
    return err;
}

// Path to error number, created on first use and empty unless a test adds to it. Paths are
// compared as text, so another spelling of the same file does not match.
std::map<std::string, int>& InjectedReadErrors() {
    static std::map<std::string, int> errors;
    return errors;
}

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test comes first: the subtraction is unsigned and would wrap round for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// One write may take fewer bytes than offered: if 4096 of 10000 go out, the loop offers the
// remaining 5904. On false, errno still holds the reason for the caller.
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

// Whether the file at the path is already exactly what Write would leave: a plain file of its
// own (no link), readable and writable by its owner only, holding these bytes. Rewriting it
// would change nothing but cost two flushes to the disk.
bool AlreadyHolds(const std::string& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    // The cheap checks come first, so a file of another size, mode or link count is turned down
    // without reading its contents.
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                (st.st_mode & 07777) == (S_IRUSR | S_IWUSR) &&
                static_cast<std::size_t>(st.st_size) == text.size();
    char buffer[8192];
    while (same) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The end of the file is a match only when no text is left to compare; a read error
            // counts as different, which merely leads to a normal write.
            same = n == 0 && text.empty();
            break;
        }
        const auto got = static_cast<std::size_t>(n);
        // A file that grew after fstat can yield more bytes than the text has left. The length
        // test stops memcmp from running past the text, and the min below keeps remove_prefix
        // within its bounds.
        same = got <= text.size() && std::memcmp(buffer, text.data(), got) == 0;
        text.remove_prefix(std::min(got, text.size()));
    }
    ::close(fd);
    return same;
}

}  // namespace

bool Exists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as nothing there.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> Read(const std::string& path, std::string* error) {
    std::string ignored;
    std::string& err = error ? *error : ignored;
    err.clear();

    if (auto& injected = InjectedReadErrors(); !injected.empty()) {
        if (auto it = injected.find(path); it != injected.end()) {
            err = Reason(it->second);
            return std::nullopt;
        }
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file leaves the error empty, which is how a caller tells it from a file that
        // could not be opened. An existing empty file gives an empty string, not nullopt.
        if (errno != ENOENT) err = Reason(errno);
        return std::nullopt;
    }
    std::string text;
    struct stat st {};
    // The size only reserves room; the loop below reads until the end, so a file that changes
    // length meanwhile is still read to its end.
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
    if (AlreadyHolds(path, text)) return true;
    std::string temp = TempTemplate(path);
    // mkostemp fills in the X's within temp itself, so the rename and unlink below use the real
    // name. It creates the file with owner-only rights, the mode AlreadyHolds looks for.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        LogWriteError(path, errno);
        return false;
    }
    int err = 0;
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) err = errno;
    // The descriptor is closed whatever happened before, but the first error is the one kept for
    // the log.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        LogWriteError(path, err);
        return false;
    }
    // By now the new file is in place, so a failure here returns false with the new text already
    // visible at the path.
    if (int syncErr = SyncFolder(FolderOf(path)); syncErr != 0) {
        LogWriteError(path, syncErr);
        return false;
    }
    return true;
}

bool IsTemporaryName(std::string_view name) {
    constexpr std::size_t kSuffix = 7;  // "." and mkostemp's six characters
    // The shortest length that can pass: a dot, one character of target and the seven of the
    // suffix.
    if (name.size() < 1 + kSuffix + 1 || name.front() != '.') return false;
    std::string_view suffix = name.substr(name.size() - kSuffix);
    if (suffix.front() != '.') return false;
    for (char c : suffix.substr(1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    // ".prefs.json.AbC123" has 18 characters; without the leading dot and the last 7, the target
    // is the 10 of "prefs.json".
    std::string_view target = name.substr(1, name.size() - 1 - kSuffix);
    // Only the files the game keeps: its JSON files and the copies of damaged ones.
    return !target.empty() && target.front() != '.' &&
           (EndsWith(target, ".json") || EndsWith(target, ".json.bad"));
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    // Names are gathered before anything is deleted, so the folder does not change under readdir.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir))
        if (IsTemporaryName(entry->d_name)) stale.emplace_back(entry->d_name);
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : stale) {
        std::string path = folder;
        if (path.empty() || path.back() != '/') path.push_back('/');
        path += name;
        struct stat st {};
        // lstat looks at the entry itself: a link or folder that happens to have a fitting name is
        // left alone.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
        else
            Log::Error("Could not delete " + path + ": " + Reason(errno));
    }
    if (removed > 0)
        Log::Warning("Removed " + std::to_string(removed) + " temporary file" +
                     (removed == 1 ? "" : "s") + " left in " + folder +
                     " by saves that did not finish");
    return removed;
}

bool Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    Log::Error("Could not delete " + path + ": " + Reason(errno));
    return false;
}

void FailReadsForTesting(const std::string& path, int err) {
    if (err == 0)
        InjectedReadErrors().erase(path);
    else
        InjectedReadErrors()[path] = err;
}

}  // namespace engine::TextFile

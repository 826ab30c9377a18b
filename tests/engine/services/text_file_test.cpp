/*
 * Checks that TextFile::Write replaces a file whole or not at all, using a fresh real folder for
 * each test. A failed write must leave the old text and no temporary file, which shows in the
 * count of folder entries. A write of identical content must leave the file in place, which shows
 * in its inode. The last test lets DataFolder clear away temporary files left by unfinished saves.
 */
#include "engine/services/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/services/data_folder.h"
#include "tests/engine/services/file_size_limit.h"

namespace fs = std::filesystem;
using engine::LogLevel;

using namespace engine;

namespace {

class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = fs::temp_directory_path() / "triform-text-file-XXXXXX";
        // mkdtemp overwrites the X characters in place, so it needs the string's own writable
        // buffer, and templ holds the real name afterwards.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return dir_ + "/" + name; }
    int EntriesInFolder() const {
        // The iterator skips only "." and "..", so a leftover temporary file whose name starts
        // with a dot is counted too.
        return static_cast<int>(std::distance(fs::directory_iterator(dir_), {}));
    }

    std::string dir_;
};

}  // namespace

TEST_F(TextFileTest, ReadTellsAbsenceFromFailure) {
    std::string file = Path("a.txt");
    // Starts non-empty to show that Read clears it. No value with an empty error means the file is
    // absent; no value with a text means reading failed.
    std::string error = "stale";
    EXPECT_FALSE(TextFile::Exists(file));
    EXPECT_FALSE(TextFile::Read(file, &error));
    EXPECT_EQ(error, "");

    ASSERT_TRUE(TextFile::Write(file, "héllo\n\"x\""));
    EXPECT_TRUE(TextFile::Exists(file));
    EXPECT_EQ(TextFile::Read(file, &error), "héllo\n\"x\"");
    EXPECT_EQ(error, "");

    // A folder does not count as an existing file, yet reading it is a failure and not an absence.
    EXPECT_FALSE(TextFile::Exists(dir_));
    EXPECT_FALSE(TextFile::Read(dir_, &error));
    EXPECT_EQ(error, std::strerror(EISDIR));

    EXPECT_TRUE(TextFile::Delete(file));
    EXPECT_FALSE(TextFile::Exists(file));
    // Deleting what is already gone counts as success.
    EXPECT_TRUE(TextFile::Delete(file));
}

TEST_F(TextFileTest, FailedWriteLeavesOldFileAsItWas) {
    std::string file = Path("a.txt");
    ASSERT_TRUE(TextFile::Write(file, "old"));
    engine::ScopedLogCapture log;
    {
        // The new text has 17 bytes, so it cannot fit in two. The limit holds for the whole
        // process, hence the narrow block: later writes must not meet it.
        ScopedFileSizeLimit full(2);
        EXPECT_FALSE(TextFile::Write(file, "a longer new text"));
    }
    EXPECT_EQ(TextFile::Read(file), "old");
    EXPECT_EQ(EntriesInFolder(), 1) << "the temporary file is left behind";
    EXPECT_EQ(log->Messages(LogLevel::Error),
              std::vector<std::string>{"Could not write " + file + ": " + std::strerror(EFBIG)});

    // A folder where the file should be: the rename fails after a complete write.
    std::string folder = Path("folder");
    fs::create_directories(folder + "/inside");
    EXPECT_FALSE(TextFile::Write(folder, "text"));
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    // Only a.txt and the folder; a temporary file left by the failed rename would make three.
    EXPECT_EQ(EntriesInFolder(), 2);

    // A file where the folder should be: no temporary file can be made.
    EXPECT_FALSE(TextFile::Write(file + "/b.txt", "text"));
    EXPECT_EQ(TextFile::Read(file), "old");
    // One message for each failed write: over the size limit, onto a folder, and below a regular
    // file.
    EXPECT_EQ(log->CountContaining(LogLevel::Error, "Could not write "), 3);
}

TEST_F(TextFileTest, WriteOfWhatTheFileHoldsLeavesItInPlace) {
    // The rename gives the file a new inode; one left in place keeps its own.
    auto inode = [](const std::string& path) {
        struct stat st {};
        // lstat looks at a link itself and not at its target.
        return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const std::string file = Path("a.txt");
    ASSERT_TRUE(TextFile::Write(file, "same text"));
    const ino_t first = inode(file);
    EXPECT_TRUE(TextFile::Write(file, "same text"));
    EXPECT_EQ(inode(file), first);
    EXPECT_EQ(EntriesInFolder(), 1);

    struct Case {
        const char* what;
        std::string text;
        fs::perms rights;
    };
    // Each case differs from the file in one respect, so each must cause a replacement. "same
    // tExt" would slip past a check of length alone, and the last row past a check of bytes alone.
    const Case cases[] = {
        {"same length, other bytes", "same tExt", fs::perms::owner_read | fs::perms::owner_write},
        {"longer", "same text!", fs::perms::owner_read | fs::perms::owner_write},
        {"shorter", "same", fs::perms::owner_read | fs::perms::owner_write},
        {"empty", "", fs::perms::owner_read | fs::perms::owner_write},
        {"same bytes, readable by others", "same text",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TextFile::Write(file, "same text"));
        fs::permissions(file, c.rights);
        // Taken after the reset above, which may itself have replaced the file.
        const ino_t before = inode(file);
        EXPECT_TRUE(TextFile::Write(file, c.text));
        EXPECT_NE(inode(file), before);
        EXPECT_EQ(TextFile::Read(file), c.text);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }

    // A link to a file holding the text is replaced by a file of its own.
    const std::string target = Path("target.txt");
    ASSERT_TRUE(TextFile::Write(target, "linked"));
    const std::string link = Path("link.txt");
    fs::create_symlink(target, link);
    EXPECT_TRUE(TextFile::Write(link, "linked"));
    // Reading through the link gives the same text, so a comparison of contents alone would have
    // left the link standing.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(TextFile::Read(link), "linked");
}

TEST_F(TextFileTest, StaleTemporaryFilesAreClearedWhenTheDataFolderOpens) {
    // What saves killed half-way leave, beside names that only look alike.
    const char* stale[] = {".SavedGame.json.aB3xY9", ".prefs.json.000000",
                           ".SavedGame.json.bad.Qq1Zz0"};
    // Each name departs from the stale pattern: no leading dot, a suffix of four or seven
    // characters, a dash in the suffix, another or an empty base name, or text before the dot.
    const char* kept[] = {
        "SavedGame.json", ".SavedGame.json.ab3x",    ".SavedGame.json.ab-xy9", ".notes.txt.aB3xY9",
        "..json.aB3xY9",  ".SavedGame.json.aB3xY9z", "x.SavedGame.json.aB3xY9"};
    for (const char* name : stale) ASSERT_TRUE(TextFile::Write(Path(name), "partial"));
    for (const char* name : kept) ASSERT_TRUE(TextFile::Write(Path(name), "mine"));
    fs::create_directories(Path(".RemoveAdsSavedGame.json.folder"));  // not a file: kept
    // Capturing starts after the setup writes, so the exact list below concerns the clearing.
    engine::ScopedLogCapture log;
    engine::DataFolder::SetOverride(dir_);
    EXPECT_EQ(engine::DataFolder::Path(), dir_);
    engine::DataFolder::ClearOverride();

    for (const char* name : stale) EXPECT_FALSE(fs::exists(Path(name))) << name;
    for (const char* name : kept) EXPECT_EQ(TextFile::Read(Path(name)), "mine") << name;
    EXPECT_TRUE(fs::is_directory(Path(".RemoveAdsSavedGame.json.folder")));
    EXPECT_EQ(log->Messages(LogLevel::Warning),
              std::vector<std::string>{"Removed 3 temporary files left in " + dir_ +
                                       " by saves that did not finish"});
}

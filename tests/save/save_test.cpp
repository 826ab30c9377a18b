/*
 * Drives the two save loaders against real files in a temporary folder and checks memory, disk and
 * log after each load or save. Expected texts and digests are built here by hand, so an error in
 * the game's own writer or hashing cannot hide itself. A record's digest is taken over its text
 * with the digest field left empty, then put into that field. The fixture points the data folder
 * at a fresh directory and resets both global instances before each test; the tests then change
 * those instances, call a loader and compare.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "engine/core/log.h"
#include "engine/services/data_folder.h"
#include "engine/services/text_file.h"
#include "save/remove_ads_save_load.h"
#include "save/save_load.h"
#include "tests/engine/services/file_size_limit.h"

using namespace save;

namespace fs = std::filesystem;
namespace TextFile = engine::TextFile;
using engine::LogLevel;

namespace {

// Compared as a whole with the logged warnings, so the wording must match to the letter, the space
// before the exclamation mark included.
const std::string kModified = "Save file modification detected, Resetting your progress !";
const std::string kAdsModified =
    "RemoveAdsSave file modification detected, Resetting your progress !";

// The digest as the test works it out itself, not through the game's code.
std::string OpenSslSha256(const std::string& text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), md, &size, EVP_sha256(), nullptr);
    std::string hex;
    // Two hex digits and the closing NUL. The width in the format keeps leading zeros, so a byte
    // of 10 gives "0a" and the 32 bytes of SHA-256 always give 64 characters.
    char byte[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", md[i]);
        hex += byte;
    }
    return hex;
}

// What any tool would do to check a file: python's hashlib where there is a python.
std::string IndependentSha256(const std::string& text, const std::string& scratch) {
    // Without python3 the check falls back to OpenSSL, so the test still runs but has one witness
    // fewer.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) return OpenSslSha256(text);
    // EXPECT, not ASSERT: a fatal assertion returns void and would not compile in a function that
    // returns a string.
    EXPECT_TRUE(TextFile::Write(scratch, text));
    std::string command =
        "python3 -c \"import hashlib,sys; "
        "print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())\" " +
        scratch;
    std::FILE* pipe = popen(command.c_str(), "r");
    // Zeroed, so that when the pipe or the read fails the function still returns an empty string
    // after recording the failure.
    char line[128] = {};
    if (!pipe || !std::fgets(line, sizeof line, pipe)) ADD_FAILURE() << "python3 gave nothing";
    if (pipe) pclose(pipe);
    std::remove(scratch.c_str());
    // Takes at most the 64 digits and so drops the newline that print adds.
    return std::string(line, strnlen(line, 64));
}

// Must match the game's writer byte for byte: key order, four-space indent, no newline at the end.
// The digest covers this text, so one changed space here changes every expected digest.
std::string ProgressText(bool ads, int level, int coins, const std::string& digest) {
    return std::string("{\n    \"RemoveAds\": ") + (ads ? "true" : "false") +
           ",\n    \"Level\": " + std::to_string(level) +
           ",\n    \"Coins\": " + std::to_string(coins) + ",\n    \"hashOfSaveData\": \"" + digest +
           "\"\n}";
}

// A digest cannot cover itself, so the field is empty while hashing.
std::string DigestOf(bool ads, int level, int coins) {
    return OpenSslSha256(ProgressText(ads, level, coins, ""));
}

std::string ValidProgress(bool ads, int level, int coins) {
    return ProgressText(ads, level, coins, DigestOf(ads, level, coins));
}

// Changes only the first match. In a record with Level 1 and Coins 0, "1," finds the Level and
// "0," the Coins, since the digest comes last and holds no comma. A missing match fails the test
// and returns the text unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string Upper(std::string text) {
    // toupper is undefined for negative values, which a plain char may hold, hence the cast
    // through unsigned char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, and the final
        // name is known only after the call.
        std::string templ = fs::temp_directory_path() / "triform-save-XXXXXX";
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        engine::DataFolder::SetOverride(dir_);
        // Both instances are global and outlive a test. Without the reset, a Level or Coins value
        // left by one test would enter the digests expected by the next.
        SaveData::ResetInstance();
        RemoveAdsSaveData::ResetInstance();
        progress_ = dir_ + "/SavedGame.json";
        ads_ = dir_ + "/RemoveAdsSavedGame.json";
    }
    void TearDown() override {
        engine::DataFolder::ClearOverride();
        fs::remove_all(dir_);
    }

    std::string dir_, progress_, ads_;
};

}  // namespace

TEST_F(SaveTest, LoadTakesValidFilesAndResetsEverythingElse) {
    const std::string d1 = DigestOf(false, 1, 0);
    const std::string d3 = DigestOf(true, 3, 7);
    constexpr bool kReset = true, kTaken = false;
    // One row of the table. A row without expected values demands the default record, which has to
    // equal the new game of no ads removed, Level 1 and Coins 0.
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file at all
        bool reset;
        SaveData expected = {};  // what a reset gives, unless the file is taken
        // Set in memory before the load. A file without Coins keeps this value, and its digest
        // must fit the completed record: Level 2 from the file with 9 from memory gives the digest
        // of (false, 2, 9).
        int coinsBefore = 0;
    };
    // The digest belongs to the values, not to the bytes of the file, so other spacing, key order
    // or extra keys still pass with the same digest. The rows with a wrong type keep the digest of
    // the right value, for example the text "3" beside the digest for Level 3, so a loader that
    // quietly converted it would accept the file and fail here. 2147483648 is one more than a
    // 32-bit signed integer can hold.
    const Case cases[] = {
        {"new game", std::nullopt, kTaken},
        {"re-indented",
         "{\"RemoveAds\":true,\n\t\"Level\" : 3,\"Coins\":7,\r\n\"hashOfSaveData\":\"" + d3 +
             "\"}\n",
         kTaken,
         {true, 3, 7}},
        {"reordered",
         "{\"hashOfSaveData\": \"" + d3 + "\", \"Coins\": 7, \"Level\": 3, \"RemoveAds\": true}",
         kTaken,
         {true, 3, 7}},
        {"unknown keys",
         Replace(ValidProgress(false, 2, 5), "{", "{\"Extra\": {\"x\": [1, null]},"),
         kTaken,
         {false, 2, 5}},
        {"missing key keeps the value in memory",
         "{\"Level\": 2, \"hashOfSaveData\": \"" + DigestOf(false, 2, 9) + "\"}",
         kTaken,
         {false, 2, 9},
         9},
        {"Level changed without digest", Replace(ValidProgress(false, 1, 0), "1,", "5,"), kReset},
        {"digest removed", "{\"RemoveAds\": false, \"Level\": 1, \"Coins\": 0}", kReset},
        {"upper-case digest", ProgressText(true, 3, 7, Upper(d3)), kReset},
        {"not JSON", "{\"RemoveAds\": true, \"Level\": 3,", kReset},
        {"not an object", "[\"" + d1 + "\"]", kReset},
        {"Level a text", Replace(ValidProgress(false, 3, 0), "3,", "\"3\","), kReset},
        {"RemoveAds a number", Replace(ValidProgress(false, 1, 0), "false", "0"), kReset},
        {"Level a real number", Replace(ValidProgress(false, 3, 0), "3,", "3.0,"), kReset},
        {"digest a number", "{\"Level\": 1, \"hashOfSaveData\": 7}", kReset},
        // 2^32 + 1 would read as Level 1 if it were cut to 32 bits.
        {"Level beyond 32 bits", Replace(ValidProgress(false, 1, 0), "1,", "4294967297,"), kReset},
        {"Coins beyond 32 bits", Replace(ValidProgress(false, 1, 0), "0,", "2147483648,"), kReset},
        {"Coins too big for any integer", Replace(ValidProgress(false, 1, 0), "0,", "1e400,"),
         kReset},
        // The parser would stop at the NUL and take the record before it.
        {"NUL and junk after the record", ValidProgress(true, 3, 7) + std::string(1, '\0') + "junk",
         kReset},
        {"NUL alone after the record", ValidProgress(true, 3, 7) + std::string(1, '\0'), kReset},
    };
    const std::string newGame = ValidProgress(false, 1, 0);
    const std::string bad = progress_ + ".bad";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(progress_);
        // Has to come before Coins is set, or it would wipe the value the row asks for.
        SaveData::ResetInstance();
        SaveData::Instance.Coins = c.coinsBefore;
        // Planted so that both outcomes show: a reset must replace it with the refused file, any
        // other load must leave it as it is.
        ASSERT_TRUE(TextFile::Write(bad, "an older bad file"));
        if (c.file) {
            ASSERT_TRUE(TextFile::Write(progress_, *c.file));
        }

        // Starts after the setup, so the lists below hold only what the load itself logs.
        engine::ScopedLogCapture log;
        SaveLoad::LoadProgress();

        const SaveData& now = SaveData::Instance;
        EXPECT_EQ(now.RemoveAds, c.expected.RemoveAds);
        EXPECT_EQ(now.Level, c.expected.Level);
        EXPECT_EQ(now.Coins, c.expected.Coins);
        EXPECT_EQ(now.hashOfSaveData,
                  DigestOf(c.expected.RemoveAds, c.expected.Level, c.expected.Coins));
        // An accepted file is not rewritten, even when its layout differs from the game's own. A
        // reset or a missing file leaves a new game on disk.
        EXPECT_EQ(TextFile::Read(progress_), c.reset || !c.file ? newGame : *c.file);
        // A row marked as reset must have a file, since its text is read here without a check.
        EXPECT_EQ(TextFile::Read(bad), c.reset ? *c.file : "an older bad file");
        EXPECT_EQ(log->Messages(LogLevel::Warning),
                  c.reset ? std::vector<std::string>{kModified} : std::vector<std::string>{});
        // The line depends on whether a file was there, not on whether it was accepted: a reset
        // also logs a successful load, after its warning.
        EXPECT_EQ(log->Messages(LogLevel::Info),
                  std::vector<std::string>{
                      (c.file ? "Game Load Successful --> " : "New Game Creation Successful --> ") +
                      progress_});
        EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
    }
}

TEST_F(SaveTest, SavedDigestMatchesMemoryAndAnyToolsCheck) {
    SaveData::Instance = SaveData(true, 4, 250);
    SaveLoad::SaveProgress();

    std::string file = TextFile::Read(progress_).value_or("");
    std::smatch match;
    // Fatal, because the checks below use the captured digest.
    ASSERT_TRUE(
        std::regex_search(file, match, std::regex("\"hashOfSaveData\": \"([0-9a-f]{64})\"")))
        << file;
    // Cutting the digest out of the saved file gives back the text that was hashed, which is what
    // an outside tool would do.
    std::string canonical = Replace(file, match[1].str(), "");
    EXPECT_EQ(match[1].str(), IndependentSha256(canonical, dir_ + "/scratch"));
    EXPECT_EQ(SaveData::Instance.hashOfSaveData, match[1].str());
    EXPECT_EQ(file, ValidProgress(true, 4, 250));
    // The digest is already set in memory at this point, yet the text returned has the field
    // empty.
    EXPECT_EQ(SaveLoad::SaveObjectJSON(), canonical);

    // A won level is saved and read back as it is.
    SaveData::Instance.Level += 1;
    SaveLoad::SaveProgress();
    // Clears the memory, so the Level of 5 below, 4 plus the won one, can only come from the file.
    SaveData::ResetInstance();
    engine::ScopedLogCapture log;
    SaveLoad::LoadProgress();
    EXPECT_EQ(SaveData::Instance.Level, 5);
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty());
}

TEST_F(SaveTest, RemoveAdsFileIsATwinOfItsOwn) {
    engine::ScopedLogCapture log;
    RemoveAdsSaveLoad::LoadProgress();
    const std::string fresh =
        "{\n    \"RemoveAds\": false,\n    \"hashOfSaveData\": \"" +
        OpenSslSha256("{\n    \"RemoveAds\": false,\n    \"hashOfSaveData\": \"\"\n}") + "\"\n}";
    EXPECT_EQ(TextFile::Read(ads_), fresh);
    EXPECT_TRUE(log->Has(LogLevel::Info, "Remove Ads Creation Successful --> " + ads_));
    EXPECT_FALSE(TextFile::Exists(progress_));

    SaveLoad::LoadProgress();
    const std::string progress = TextFile::Read(progress_).value_or("");
    // Each delete is checked against the other file: this one must leave the progress as it was,
    // and the later one must leave the recreated ads file.
    RemoveAdsSaveLoad::DeleteProgress();
    EXPECT_FALSE(TextFile::Exists(ads_));
    EXPECT_EQ(TextFile::Read(progress_), progress);
    RemoveAdsSaveLoad::LoadProgress();
    SaveLoad::DeleteProgress();
    EXPECT_FALSE(TextFile::Exists(progress_));
    EXPECT_EQ(TextFile::Read(ads_), fresh);

    // The flag switched on by hand.
    const std::string edited = Replace(fresh, "false", "true");
    ASSERT_TRUE(TextFile::Write(ads_, edited));
    log->Clear();
    RemoveAdsSaveLoad::LoadProgress();
    EXPECT_FALSE(RemoveAdsSaveData::Instance.RemoveAds);
    EXPECT_EQ(TextFile::Read(ads_), fresh);
    EXPECT_EQ(TextFile::Read(ads_ + ".bad"), edited);
    EXPECT_EQ(log->Messages(LogLevel::Warning), std::vector<std::string>{kAdsModified});
    EXPECT_TRUE(log->Has(LogLevel::Info, "RemoveAds Load Successful --> " + ads_));
    // The progress file was deleted above, so a reset of the ads record must not bring it back.
    EXPECT_FALSE(TextFile::Exists(progress_));
}

TEST_F(SaveTest, FailedWriteKeepsRecordAndOldFile) {
    SaveLoad::LoadProgress();
    const std::string old = TextFile::Read(progress_).value_or("");
    engine::ScopedLogCapture log;
    SaveData::Instance.Level = 2;
    {
        // The record is far longer than 8 bytes, so the write fails with EFBIG. The limit ends
        // with the block, before the files are read again.
        ScopedFileSizeLimit full(8);
        SaveLoad::SaveProgress();
    }
    EXPECT_EQ(TextFile::Read(progress_), old);
    // A failed save is not rolled back in memory: the new Level stays and the digest already fits
    // it, so a later save can still store it.
    EXPECT_EQ(SaveData::Instance.Level, 2);
    EXPECT_EQ(SaveData::Instance.hashOfSaveData, DigestOf(false, 2, 0));
    EXPECT_EQ(
        log->Messages(LogLevel::Error),
        std::vector<std::string>{"Could not write " + progress_ + ": " + std::strerror(EFBIG)});
}

TEST_F(SaveTest, UnreadableFileIsLeftAlone) {
    // A directory in place of the file makes the read fail with EISDIR. The entry inside shows
    // that it was neither emptied nor moved aside.
    fs::create_directories(progress_ + "/inside");
    // Differs from the default of 1, so a reset in memory would be noticed.
    SaveData::Instance.Level = 3;
    engine::ScopedLogCapture log;
    SaveLoad::LoadProgress();
    EXPECT_EQ(SaveData::Instance.Level, 3);
    EXPECT_TRUE(fs::is_directory(progress_ + "/inside"));
    EXPECT_FALSE(fs::exists(progress_ + ".bad"));
    EXPECT_EQ(
        log->Messages(LogLevel::Error),
        std::vector<std::string>{"Could not read " + progress_ + ": " + std::strerror(EISDIR)});
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty());
}

TEST_F(SaveTest, FileThatCouldNotBeReadIsNeverReplaced) {
    // Root reads a file of mode 000 all the same, so the failure is injected in the file layer.
    struct Case {
        const char* name;
        std::string path;
        std::string text;
        void (*load)();
        void (*win)();  // a change that is saved at once
    };
    // Starts as true because the change below sets false; otherwise a save that went through would
    // leave the same text and pass unseen.
    const std::string adsText =
        "{\n    \"RemoveAds\": true,\n    \"hashOfSaveData\": \"" +
        OpenSslSha256("{\n    \"RemoveAds\": true,\n    \"hashOfSaveData\": \"\"\n}") + "\"\n}";
    const Case cases[] = {
        {"progress", progress_, ValidProgress(false, 3, 40), &SaveLoad::LoadProgress,
         [] {
             SaveData::Instance.Level += 1;
             SaveLoad::SaveProgress();
         }},
        {"remove ads", ads_, adsText, &RemoveAdsSaveLoad::LoadProgress,
         [] {
             RemoveAdsSaveData::Instance.RemoveAds = false;
             RemoveAdsSaveLoad::SaveProgress();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveData::ResetInstance();
        RemoveAdsSaveData::ResetInstance();
        ASSERT_TRUE(TextFile::Write(c.path, c.text));
        TextFile::FailReadsForTesting(c.path, EACCES);
        engine::ScopedLogCapture log;
        c.load();
        // Called twice to show that the refusal lasts: each save is turned down and logged, not
        // just the first after the failed read.
        c.win();
        c.win();
        // Zero ends the injected failure, which would otherwise also hit the test's own read
        // below.
        TextFile::FailReadsForTesting(c.path, 0);

        EXPECT_EQ(TextFile::Read(c.path), c.text);
        EXPECT_FALSE(fs::exists(c.path + ".bad"));
        const std::string refused =
            "Could not save " + c.path +
            ": the file could not be read in this run, so it is not replaced";
        EXPECT_EQ(
            log->Messages(LogLevel::Error),
            (std::vector<std::string>{"Could not read " + c.path + ": " + std::strerror(EACCES),
                                      refused, refused}));

        // Once a read succeeds the file is the record again, and saves go through.
        c.load();
        // For the progress row the load brings back Level 3 from the file and this makes it 4, the
        // value read again after the loop.
        c.win();
        EXPECT_NE(TextFile::Read(c.path), c.text);
        // Still the one failed read and two refusals from before, so the last load and save added
        // no error.
        EXPECT_EQ(log->Messages(LogLevel::Error).size(), 3u);
    }
    // The second round reset the progress in memory, so the 4 must come from disk.
    SaveLoad::LoadProgress();
    EXPECT_EQ(SaveData::Instance.Level, 4);
    RemoveAdsSaveLoad::LoadProgress();
    EXPECT_FALSE(RemoveAdsSaveData::Instance.RemoveAds);
}

#include "engine/services/preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/services/data_folder.h"
#include "engine/services/text_file.h"

namespace fs = std::filesystem;
using engine::DataFolder;
using engine::PlayerPrefs;

using namespace engine;

namespace {

class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("triform-prefs-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        Use("a");
    }
    void TearDown() override {
        // PlayerPrefs is static, so values of this test would otherwise be carried into the next.
        // The override goes first, so that nothing points at the folder when it is removed.
        DataFolder::ClearOverride();
        PlayerPrefs::Reload();
        fs::remove_all(root);
    }
    // Changes the folder without a Reload, so the store itself has to notice that its file is now
    // a different one.
    void Use(const std::string& folder) { DataFolder::SetOverride((root / folder).string()); }
    // What a new process would find: nothing in memory, only the file.
    static void Restart() { PlayerPrefs::Reload(); }
    std::string FileText(const std::string& folder = "a") const {
        std::ifstream in(root / folder / "prefs.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Makes the folder as well, because a test may plant its file before the store has created
    // anything.
    void WriteFile(const std::string& text) const {
        fs::create_directories(root / "a");
        std::ofstream(root / "a" / "prefs.json") << text;
    }

    fs::path root;
};

}  // namespace

TEST_F(PlayerPrefsTest, ValuesSurviveARestart) {
    EXPECT_FALSE(PlayerPrefs::HasKey("Agree"));
    EXPECT_EQ(PlayerPrefs::GetInt("Agree"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Agree", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("Name", "none"), "none");

    PlayerPrefs::SetInt("Agree", 1);
    // The lowest int is written as a difference because 2147483648 does not fit in an int before
    // the minus is applied.
    PlayerPrefs::SetInt("Low", -2147483647 - 1);
    PlayerPrefs::SetString("Name", "Robot \"R\"\n\xc3\xa9");
    PlayerPrefs::SetString("Gone", "x");
    PlayerPrefs::DeleteKey("Gone");
    // Written on every change, without Save.
    EXPECT_EQ(nlohmann::json::parse(FileText()),
              (nlohmann::json{
                  {"Agree", 1}, {"Low", -2147483647 - 1}, {"Name", "Robot \"R\"\n\xc3\xa9"}}));

    Restart();
    EXPECT_TRUE(PlayerPrefs::HasKey("Agree"));
    EXPECT_EQ(PlayerPrefs::GetInt("Agree"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Low"), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "Robot \"R\"\n\xc3\xa9");
    EXPECT_FALSE(PlayerPrefs::HasKey("Gone"));

    // No Save follows, so the restart shows that DeleteAll also writes the file at once.
    PlayerPrefs::DeleteAll();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("Agree"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Name"));
}

TEST_F(PlayerPrefsTest, TheOtherKindOfValueReadsAsTheDefault) {
    // The text "1" is not converted to a number. HasKey ignores the kind, so a key can exist while
    // GetInt still returns the default.
    PlayerPrefs::SetString("Agree", "1");
    EXPECT_TRUE(PlayerPrefs::HasKey("Agree"));
    EXPECT_EQ(PlayerPrefs::GetInt("Agree", -1), -1);
    PlayerPrefs::SetInt("Agree", 1);  // a new kind replaces the old
    EXPECT_EQ(PlayerPrefs::GetString("Agree", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("Agree", -1), 1);
}

TEST_F(PlayerPrefsTest, EachDataFolderHasItsOwnValues) {
    PlayerPrefs::SetInt("Agree", 1);
    Use("b");
    EXPECT_FALSE(PlayerPrefs::HasKey("Agree"));
    PlayerPrefs::SetInt("Agree", 5);
    // Going back and forth shows that values neither leak into the other folder nor get lost when
    // the folder changes.
    Use("a");
    EXPECT_EQ(PlayerPrefs::GetInt("Agree"), 1);
    Use("b");
    EXPECT_EQ(PlayerPrefs::GetInt("Agree"), 5);
    EXPECT_EQ(nlohmann::json::parse(FileText("b")), (nlohmann::json{{"Agree", 5}}));
}

// A value of the wrong kind is told once, naming the key and the value; a file that cannot be
// taken as a whole is told (where it does not parse, with the line and column), kept as
// prefs.json.bad exactly as it was, and only then replaced by the next change.
TEST_F(PlayerPrefsTest, FileContentsThatAreNotUsable) {
    struct Case {
        std::string text;
        int agree;        // GetInt("Agree", -1)
        const char* why;  // the warning, "" for none
        bool setAside;    // the file as a whole is unusable
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const Case cases[] = {
        {R"({"Agree": 1, "Other": [1, 2]})", 1, "", false},
        {R"({"Agree": "1"})", -1, "\"Agree\" in ", false},
        {R"({"Agree": "loud"})", -1, "holds \"loud\", not a whole number", false},
        {R"({"Agree": 1.0})", -1, "holds 1.0", false},
        {R"({"Agree": 1e30})", -1, "holds 1e+30", false},
        {R"({"Agree": true})", -1, "holds true", false},
        {R"({"Agree": 4294967297})", -1, "holds 4294967297", false},
        {R"({"Agree": -4294967295})", -1, "holds -4294967295", false},
        {R"([1, 2])", -1, "are not a JSON object", true},
        {"{\"Agree\": 1", -1, "do not parse (line 1, column 12)", true},
        // A hand edit's trailing comma.
        {"{\n  \"Agree\": 1,\n}\n", -1, "do not parse (line 3, column 1)", true},
        {"", -1, "do not parse (line 1, column 1)", true},
        {R"({"Agree": 1, "Other": [[[[{"a": [1]}]]]]})", 1, "", false},
        // The parser stops at a NUL; the whole text is the document all the same.
        {std::string(R"({"Agree": 1})") + '\0' + "junk", -1, "(line 1, column 13)", true},
        // Too deep to write back out; the next change below would have to.
        {R"({"Agree": 1, "Other": )" + deep + "}", -1, "nest deeper than 64", true},
    };
    const fs::path bad = root / "a" / "prefs.json.bad";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 48));
        fs::remove(bad);
        WriteFile(c.text);
        Restart();
        engine::ScopedLogCapture log;
        EXPECT_EQ(PlayerPrefs::GetInt("Agree", -1), c.agree);
        EXPECT_EQ(PlayerPrefs::GetInt("Agree", -1), c.agree);  // told once
        const int warnings = log->CountContaining(engine::LogLevel::Warning, "prefs.json");
        EXPECT_EQ(warnings, *c.why ? 1 : 0);
        if (*c.why) {
            EXPECT_EQ(log->CountContaining(engine::LogLevel::Warning, c.why), 1)
                << log->Messages(engine::LogLevel::Warning).front();
        }
        EXPECT_EQ(fs::exists(bad), c.setAside);
        if (c.setAside) {
            std::ifstream in(bad, std::ios::binary);
            std::stringstream kept;
            kept << in.rdbuf();
            EXPECT_EQ(kept.str(), c.text);
        }
    }
    // The file set aside is replaced by the next change, and the store works from there.
    PlayerPrefs::SetInt("Agree", 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Agree", -1), 1);
    EXPECT_EQ(nlohmann::json::parse(FileText()), (nlohmann::json{{"Agree", 1}}));
}

// Without a copy of a file that does not parse, the file is never replaced.
TEST_F(PlayerPrefsTest, AFileThatDoesNotParseIsNotReplacedWithoutACopy) {
    WriteFile("{\"MusicVolume\": 40,}");
    fs::create_directories(root / "a" / "prefs.json.bad");  // a folder: no copy can be made
    Restart();
    engine::ScopedLogCapture log;
    PlayerPrefs::SetInt("EffectsVolume", 10);
    EXPECT_EQ(FileText(), "{\"MusicVolume\": 40,}");
    EXPECT_EQ(log->CountContaining(engine::LogLevel::Warning, "no copy could be made"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("EffectsVolume"), 10);  // kept in memory
}

TEST_F(PlayerPrefsTest, KeysAndTextsThatAreNotUtf8AreKeptWithReplacementCharacters) {
    engine::ScopedLogCapture log;
    // \xff can never occur in UTF-8 and \xc3 lacks its second byte, so each becomes one U+FFFD,
    // the bytes ef bf bd. The text gives one warning in all, and the key below gives the other.
    PlayerPrefs::SetString("Name", "Robot \xff\xc3");
    PlayerPrefs::SetInt("Score\xfe", 3);
    EXPECT_EQ(log->CountContaining(engine::LogLevel::Warning, "not valid UTF-8"), 2);
    // The first round reads from memory and ends with a restart, so the second reads the same
    // values from the file.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "in memory" : "after a restart");
        EXPECT_EQ(PlayerPrefs::GetString("Name"), "Robot \xef\xbf\xbd\xef\xbf\xbd");
        // Lookups put the key through the same replacement as SetInt, so the raw and the replaced
        // spelling find one entry.
        EXPECT_EQ(PlayerPrefs::GetInt("Score\xfe"), 3);
        EXPECT_EQ(PlayerPrefs::GetInt("Score\xef\xbf\xbd"), 3);
        Restart();
    }
    PlayerPrefs::DeleteKey("Score\xfe");
    EXPECT_FALSE(PlayerPrefs::HasKey("Score\xfe"));
    EXPECT_TRUE(nlohmann::json::accept(FileText()));
}

TEST_F(PlayerPrefsTest, FileThatCouldNotBeReadIsNeverReplaced) {
    WriteFile(R"({"Agree": 1})");
    const std::string path = (root / "a" / "prefs.json").string();
    // Root reads a file of mode 000 all the same, so the failure is injected in the file layer.
    engine::TextFile::FailReadsForTesting(path, EACCES);
    Restart();
    engine::ScopedLogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("Agree", -1), -1);
    // The change is accepted in memory, but writing it out would replace a file whose contents are
    // unknown and lose the "Agree" in it.
    PlayerPrefs::SetInt("Volume", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("Volume"), 3);  // kept in memory
    EXPECT_FALSE(PlayerPrefs::Save());
    engine::TextFile::FailReadsForTesting(path, 0);
    EXPECT_EQ(FileText(), R"({"Agree": 1})");
    EXPECT_EQ(log->CountContaining(engine::LogLevel::Warning, std::strerror(EACCES)), 1);
    // Two equal errors: one from the write that SetInt tries by itself, one from the explicit
    // Save.
    EXPECT_EQ(log->Messages(engine::LogLevel::Error),
              std::vector<std::string>(2, "Could not save the preferences " + path +
                                              ": the file could not be read in this run, so "
                                              "it is not replaced"));

    Restart();  // a read that succeeds lifts it
    EXPECT_EQ(PlayerPrefs::GetInt("Agree", -1), 1);
    PlayerPrefs::SetInt("Volume", 3);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Volume"), 3);
    // Both keys are there, so the new value was added to what the file held.
    EXPECT_EQ(PlayerPrefs::GetInt("Agree"), 1);
}

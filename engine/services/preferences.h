#pragma once
// The per-application preference store: integer and text values by key, kept in "prefs.json" in
// the data folder. Every change is written at once (one atomic write), so nothing is lost when
// the game stops without calling Save. The store follows the data folder: when DataFolder
// resolves to another folder, the next call reads that folder's file.
//
// A missing key reads as the caller's default; so does a key that holds the other kind of value
// (or a number out of an int's range), with a warning naming the key and the value, once a
// read of the file. A file that does not parse (the whole text: nothing may follow it, not
// even after a NUL), is not a JSON object or nests deeper than 64 levels is logged as a warning
// (with the line and column where it does not parse), copied to "prefs.json.bad", and the store
// starts empty; the next change replaces it. Where that copy cannot be made, or the file is
// there but cannot be read, the store starts empty too, but that file is never replaced:
// changes are kept in memory, each write logs an error, and Reload tries the file again.
//
// Keys and texts are UTF-8: a key or text given with invalid bytes is stored (and looked up)
// with U+FFFD in their place, and storing one logs a warning.

#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
  public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the file now (changes are already written; this retries one that failed).
    static bool Save();
    // Forgets what is held in memory and reads the file again on the next call.
    static void Reload();

    static constexpr const char* kFileName = "prefs.json";
};

}  // namespace engine

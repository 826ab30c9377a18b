#include "engine/services/preferences.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/log.h"
#include "engine/services/data_folder.h"
#include "engine/services/json_text.h"
#include "engine/services/text_file.h"

namespace engine {
namespace {

struct PrefsState {
    std::string path;  // the file the values were read from; empty = nothing read yet
    nlohmann::json values = nlohmann::json::object();
    bool dirty = false;  // changed since the last successful write
    // The file is there but could not be read: it may hold values this run never saw, so it is
    // never replaced; changes stay in memory until Reload reads it again.
    bool unreadable = false;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

// Values are numbers and texts, so a file nested deeper than this was not written by the store;
// turning it down keeps the recursive writer far from the end of the stack.
constexpr int kMaxDepth = 64;

// Keys and texts as UTF-8, the only text a JSON file holds: each invalid byte becomes U+FFFD.
std::string ValidText(std::string_view text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    const nlohmann::json quoted =
        nlohmann::json::parse(nlohmann::json(std::string(text))
                                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                              nullptr, false);
    return quoted.is_string() ? quoted.get<std::string>() : std::string();
}

// ValidText for what is about to be stored, with a warning when it had to change.
std::string StoredText(std::string_view text, const char* what) {
    std::string valid = ValidText(text);
    if (valid != text)
        Log::Warning(std::string("PlayerPrefs: the ") + what + " \"" + valid +
                     "\" was not valid UTF-8; it is kept with U+FFFD in place of the bad bytes");
    return valid;
}

void Load(PrefsState& s, std::string path) {
    s.path = std::move(path);
    s.values = nlohmann::json::object();
    s.dirty = false;
    s.unreadable = false;
    std::string error;
    std::optional<std::string> text = TextFile::Read(s.path, &error);
    if (!text) {
        if (!error.empty()) {
            s.unreadable = true;
            Log::Warning("Could not read the preferences " + s.path + ": " + error +
                         "; starting with none, and the file is left as it is");
        }
        return;
    }
    bool tooDeep = false;
    nlohmann::json parsed = JsonText::Parse(*text, kMaxDepth, tooDeep);
    if (tooDeep) {
        Log::Warning("The preferences " + s.path + " nest deeper than " +
                     std::to_string(kMaxDepth) + " levels; starting with none");
        return;
    }
    if (!parsed.is_object()) {
        Log::Warning("The preferences " + s.path + " are not a JSON object; starting with none");
        return;
    }
    s.values = std::move(parsed);
}

// The store for the data folder as it resolves now.
PrefsState& Current() {
    PrefsState& s = State();
    std::string path = DataFolder::File(PlayerPrefs::kFileName);
    if (path != s.path) Load(s, std::move(path));
    return s;
}

bool Write(PrefsState& s) {
    if (s.unreadable) {
        Log::Error("Could not save the preferences " + s.path +
                   ": the file could not be read in this run, so it is not replaced");
        return false;
    }
    if (!TextFile::Write(
            s.path, s.values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"))
        return false;
    s.dirty = false;
    return true;
}

void Put(std::string_view rawKey, nlohmann::json value) {
    PrefsState& s = Current();
    const std::string key = StoredText(rawKey, "key");
    auto it = s.values.find(key);
    if (it == s.values.end() || *it != value) {
        s.values[key] = std::move(value);
        s.dirty = true;
    }
    if (s.dirty) Write(s);
}

const nlohmann::json* Lookup(std::string_view key) {
    PrefsState& s = Current();
    auto it = s.values.find(ValidText(key));
    return it == s.values.end() ? nullptr : &*it;
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const nlohmann::json* v = Lookup(key);
    if (!v || !v->is_number_integer()) return defaultValue;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(u) : defaultValue;
    }
    auto i = v->get<std::int64_t>();
    return i >= INT_MIN && i <= INT_MAX ? static_cast<int>(i) : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Put(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const nlohmann::json* v = Lookup(key);
    if (!v || !v->is_string()) return std::string(defaultValue);
    return v->get<std::string>();
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Put(key, StoredText(value, "text"));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return Lookup(key) != nullptr;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    PrefsState& s = Current();
    if (s.values.erase(ValidText(key)) > 0) s.dirty = true;
    if (s.dirty) Write(s);
}

void PlayerPrefs::DeleteAll() {
    PrefsState& s = Current();
    if (!s.values.empty()) {
        s.values = nlohmann::json::object();
        s.dirty = true;
    }
    if (s.dirty) Write(s);
}

bool PlayerPrefs::Save() {
    return Write(Current());
}

void PlayerPrefs::Reload() {
    PrefsState& s = State();
    s.path.clear();
    s.values = nlohmann::json::object();
    s.dirty = false;
    s.unreadable = false;
}

}  // namespace engine

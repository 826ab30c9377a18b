#include "engine/services/preferences.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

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
    // Keys already warned about holding the wrong kind of value, so each is told once a read.
    std::set<std::string, std::less<>> warned;
};

PrefsState& Prefs() {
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

// Where a text that is not JSON goes wrong, as "line L, column C" (both from 1).
std::string ParseErrorPlace(std::string_view text) {
    struct Finder : nlohmann::json_sax<nlohmann::json> {
        std::size_t at = 0;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string&,
                         const nlohmann::detail::exception&) override {
            at = position;
            return false;
        }
    } finder;
    std::size_t at = text.find('\0');
    if (at == std::string_view::npos) {
        nlohmann::json::sax_parse(text.begin(), text.end(), &finder,
                                  nlohmann::json::input_format_t::json, true);
        // The parser counts from 1 and points past the byte it stopped at.
        at = finder.at > 0 ? finder.at - 1 : 0;
    }
    at = std::min(at, text.size());
    const std::string_view before = text.substr(0, at);
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A file the store cannot take is kept as prefs.json.bad for the player to mend; only once
// that copy is written may the store replace the file. Without the copy the file stays as it
// is and is never replaced this run.
void SetAside(PrefsState& s, const std::string& text, const std::string& what) {
    const std::string bad = s.path + ".bad";
    if (TextFile::Write(bad, text)) {
        Log::Warning("The preferences " + s.path + " " + what + "; they are kept as " + bad +
                     " and the store starts with none");
        return;
    }
    s.unreadable = true;
    Log::Warning("The preferences " + s.path + " " + what + ", and no copy could be made; " +
                 "starting with none, and the file is left as it is");
}

void Load(PrefsState& s, std::string path) {
    s.path = std::move(path);
    s.values = nlohmann::json::object();
    s.dirty = false;
    s.unreadable = false;
    s.warned.clear();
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
        SetAside(s, *text, "nest deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    if (parsed.is_discarded()) {
        SetAside(s, *text, "do not parse (" + ParseErrorPlace(*text) + ")");
        return;
    }
    if (!parsed.is_object()) {
        SetAside(s, *text, "are not a JSON object");
        return;
    }
    s.values = std::move(parsed);
}

// The store for the data folder as it resolves now.
PrefsState& Current() {
    PrefsState& s = Prefs();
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

// A key that holds what its reader cannot take: told once, and the default stands.
void WrongKind(std::string_view key, const nlohmann::json& value, const char* wanted) {
    PrefsState& s = Current();
    const std::string valid = ValidText(key);
    if (!s.warned.insert(valid).second) return;
    Log::Warning("The preference \"" + valid + "\" in " + s.path + " holds " +
                 value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ", not " +
                 wanted + "; its default is used");
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const nlohmann::json* v = Lookup(key);
    if (!v) return defaultValue;
    if (v->is_number_unsigned() && v->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX))
        return static_cast<int>(v->get<std::uint64_t>());
    if (v->is_number_integer() && !v->is_number_unsigned() && v->get<std::int64_t>() >= INT_MIN &&
        v->get<std::int64_t>() <= INT_MAX)
        return static_cast<int>(v->get<std::int64_t>());
    WrongKind(key, *v, "a whole number of the game's range");
    return defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Put(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const nlohmann::json* v = Lookup(key);
    if (!v) return std::string(defaultValue);
    if (!v->is_string()) {
        WrongKind(key, *v, "a text");
        return std::string(defaultValue);
    }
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
    PrefsState& s = Prefs();
    s.path.clear();
    s.values = nlohmann::json::object();
    s.dirty = false;
    s.unreadable = false;
    s.warned.clear();
}

}  // namespace engine

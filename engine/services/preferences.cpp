#include "engine/services/preferences.h"

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/log.h"
#include "engine/services/data_folder.h"
#include "engine/services/text_file.h"

namespace engine {
namespace {

struct PrefsState {
    std::string path;  // the file the values were read from; empty = nothing read yet
    nlohmann::json values = nlohmann::json::object();
    bool dirty = false;  // changed since the last successful write
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

void Load(PrefsState& s, std::string path) {
    s.path = std::move(path);
    s.values = nlohmann::json::object();
    s.dirty = false;
    std::string error;
    std::optional<std::string> text = TextFile::Read(s.path, &error);
    if (!text) {
        if (!error.empty())
            Log::Warning("Could not read the preferences " + s.path + ": " + error +
                         "; starting with none");
        return;
    }
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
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
    if (!TextFile::Write(s.path, s.values.dump(2) + "\n")) return false;
    s.dirty = false;
    return true;
}

void Put(std::string_view key, nlohmann::json value) {
    PrefsState& s = Current();
    auto it = s.values.find(key);
    if (it == s.values.end() || *it != value) {
        s.values[std::string(key)] = std::move(value);
        s.dirty = true;
    }
    if (s.dirty) Write(s);
}

const nlohmann::json* Lookup(std::string_view key) {
    PrefsState& s = Current();
    auto it = s.values.find(key);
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
    Put(key, std::string(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return Lookup(key) != nullptr;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    PrefsState& s = Current();
    if (s.values.erase(std::string(key)) > 0) s.dirty = true;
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
}

}  // namespace engine

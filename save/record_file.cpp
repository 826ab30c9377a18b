#include "save/record_file.h"

#include <openssl/evp.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/core/log.h"
#include "engine/services/json_text.h"
#include "engine/services/text_file.h"

namespace save {

namespace detail {

namespace {

// Files that are there but could not be read in this run.
std::set<std::string>& Unreadable() {
    static std::set<std::string> paths;
    return paths;
}

}  // namespace

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        // Never seen in practice; an empty digest matches no file, so the worst case is a reset.
        engine::Log::Error("SHA-256 is not available");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(2 * size, '0');
    for (unsigned int i = 0; i < size; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    return hex;
}

std::string Layout(const nlohmann::ordered_json& record) {
    return record.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool ReadMember(const nlohmann::json& object, const char* key, bool& field) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_boolean()) return false;
    field = it->get<bool>();
    return true;
}

bool ReadMember(const nlohmann::json& object, const char* key, std::int32_t& field) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (it->is_number_unsigned()) {
        auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(kMax)) return false;
        field = static_cast<std::int32_t>(value);
        return true;
    }
    if (it->is_number_integer()) {
        auto value = it->get<std::int64_t>();
        if (value < kMin || value > kMax) return false;
        field = static_cast<std::int32_t>(value);
        return true;
    }
    return false;
}

bool ReadMember(const nlohmann::json& object, const char* key, std::string& field) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (it->is_null()) {
        field.clear();
        return true;
    }
    if (!it->is_string()) return false;
    field = it->get<std::string>();
    return true;
}

void Load(const RecordFile& file) {
    std::string error;
    std::optional<std::string> text = engine::TextFile::Read(file.path, &error);
    if (!text) {
        if (!error.empty()) {
            // Never reset what could not be read: the player's progress may be fine.
            Unreadable().insert(file.path);
            engine::Log::Error("Could not read " + file.path + ": " + error);
            return;
        }
        Unreadable().erase(file.path);
        engine::Log::Info(std::string(file.createdMessage) + file.path);
        file.save();
        return;
    }

    Unreadable().erase(file.path);
    nlohmann::json object = engine::JsonText::Parse(*text);
    bool taken = object.is_object() && file.readOnto(object);
    if (!taken || !file.verified()) {
        // Kept so that an edited or damaged file can still be looked at after the reset. The
        // old file is not deleted first: the save replaces it in one step, and a save that
        // fails then leaves a file behind rather than none.
        engine::TextFile::Write(file.path + ".bad", *text);
        file.reset();
        file.save();
        engine::Log::Warning(file.modifiedWarning);
    }
    engine::Log::Info(std::string(file.loadedMessage) + file.path);
}

bool Write(const std::string& path, const std::string& text) {
    if (Unreadable().count(path) != 0) {
        engine::Log::Error("Could not save " + path +
                           ": the file could not be read in this run, so it is not replaced");
        return false;
    }
    return engine::TextFile::Write(path, text);
}

void Forget(const std::string& path) {
    Unreadable().erase(path);
}

}  // namespace detail

}  // namespace save

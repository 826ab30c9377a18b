#pragma once
// What the progress file and the remove-ads file share: the fixed layout, the digest, the
// reading of members and the load that either takes a file or resets it.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace save {

namespace detail {

// SHA-256 of the bytes as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view text);

// The members in the file's fixed layout: four-space indentation, one "key": value a line, no
// newline at the end. The digest is taken over this layout too, so any tool can check a file.
std::string Layout(const nlohmann::ordered_json& record);

// One member of a parsed object onto a field. An absent key leaves the field as it is; a value
// of the wrong JSON type, or an integer beyond 32 bits, gives false. A null text reads as empty.
bool ReadMember(const nlohmann::json& object, const char* key, bool& field);
bool ReadMember(const nlohmann::json& object, const char* key, std::int32_t& field);
bool ReadMember(const nlohmann::json& object, const char* key, std::string& field);

struct RecordFile {
    std::string path;
    std::string_view modifiedWarning;
    std::string_view loadedMessage;   // the path follows it
    std::string_view createdMessage;  // the path follows it
    // Reads the members of a parsed object onto the record in use; false if one cannot be.
    bool (*readOnto)(const nlohmann::json& object);
    // Whether the record in use carries the digest of its own values.
    bool (*verified)();
    // Makes a fresh default record the one in use.
    void (*reset)();
    void (*save)();
};

// Reads the file onto the record in use and verifies it; an edited or damaged file (the whole
// text is the record: anything after it, even after a NUL, is damage) is kept as path + ".bad"
// and replaced by a default record, no file at all makes a new one. A file that is there but
// cannot be read is logged and left alone, and so is the record; until a later Load reads it,
// Write refuses to replace it.
void Load(const RecordFile& file);

// Writes a record's text to its file, unless the file is one this run failed to read: that one
// may hold progress the run never saw, so the save logs an error naming the file and the record
// stays in memory only. False when nothing was written.
bool Write(const std::string& path, const std::string& text);

// The file was deleted on purpose: what it held no longer needs guarding.
void Forget(const std::string& path);

}  // namespace detail

}  // namespace save

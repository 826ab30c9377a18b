#pragma once
// Reads and writes the progress file. The file carries a SHA-256 digest of its values; a file
// whose values do not match it was edited by hand and is reset to a new game.

#include <string>

#include "save/save_data.h"

namespace save {

class SaveLoad {
  public:
    SaveLoad() = delete;

    // Digests SaveData::Instance and writes it. A failed write is logged and leaves the old file
    // as it was; the record in memory keeps its values and its new digest.
    static void SaveProgress();
    // A copy of the record in use without its digest: what the digest is computed over.
    static SaveData SaveObjectCreator();
    // The text the digest is computed over.
    static std::string SaveObjectJSON();
    // Reads the file onto SaveData::Instance and verifies it, or creates a new game.
    static void LoadProgress();
    // SHA-256 of the text as 64 lowercase hexadecimal digits.
    static std::string HashGenerator(const std::string& saveContent);
    static void DeleteProgress();
    static std::string GetSavePath();
};

}  // namespace save

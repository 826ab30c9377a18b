/*
 * Keeps the progress record in SavedGame.json together with a digest of its own values. Saving
 * lays the record out as text without a digest, hashes that text, stores the hash in the record
 * and writes it. Loading fills SaveData::Instance and rebuilds the same text from it to compare
 * hashes, so both directions must share one layout.
 */
#include "save/save_load.h"

#include <nlohmann/json.hpp>

#include "engine/services/data_folder.h"
#include "engine/services/text_file.h"
#include "save/record_file.h"

namespace save {

SaveData SaveData::Instance;

void SaveData::ResetInstance() {
    Instance = SaveData();
}

namespace {

// Members in the file's order.
nlohmann::ordered_json ToJson(const SaveData& record) {
    // ordered_json keeps insertion order, where plain nlohmann::json sorts its keys. Reordering
    // these lines changes the hashed text, so files already saved would no longer match their
    // digest.
    nlohmann::ordered_json json;
    json["RemoveAds"] = record.RemoveAds;
    json["Level"] = record.Level;
    json["Coins"] = record.Coins;
    json["hashOfSaveData"] = record.hashOfSaveData;
    return json;
}

}  // namespace

void SaveLoad::SaveProgress() {
    SaveData::Instance.hashOfSaveData = HashGenerator(SaveObjectJSON());
    detail::Write(GetSavePath(), detail::Layout(ToJson(SaveData::Instance)));
}

SaveData SaveLoad::SaveObjectCreator() {
    const SaveData& record = SaveData::Instance;
    // This constructor leaves hashOfSaveData empty, which keeps a digest from an earlier save or
    // load out of the hashed text.
    return SaveData(record.RemoveAds, record.Level, record.Coins);
}

std::string SaveLoad::SaveObjectJSON() {
    return detail::Layout(ToJson(SaveObjectCreator()));
}

void SaveLoad::LoadProgress() {
    detail::Load({
        GetSavePath(),
        "Save file modification detected, Resetting your progress !",
        "Game Load Successful --> ",
        "New Game Creation Successful --> ",
        [](const nlohmann::json& object) {
            SaveData& record = SaveData::Instance;
            return detail::ReadMember(object, "RemoveAds", record.RemoveAds) &&
                   detail::ReadMember(object, "Level", record.Level) &&
                   detail::ReadMember(object, "Coins", record.Coins) &&
                   detail::ReadMember(object, "hashOfSaveData", record.hashOfSaveData);
        },
        [] { return HashGenerator(SaveObjectJSON()) == SaveData::Instance.hashOfSaveData; },
        [] { SaveData::Instance = SaveData(); },
        &SaveProgress,
    });
}

std::string SaveLoad::HashGenerator(const std::string& saveContent) {
    return detail::Sha256Hex(saveContent);
}

void SaveLoad::DeleteProgress() {
    std::string path = GetSavePath();
    // The path is forgotten only once the file existed and its deletion succeeded.
    if (engine::TextFile::Exists(path) && engine::TextFile::Delete(path)) detail::Forget(path);
}

std::string SaveLoad::GetSavePath() {
    return engine::DataFolder::File("SavedGame.json");
}

}  // namespace save

/*
 * Keeps the remove-ads record in a JSON file together with a SHA-256 digest of its values. Saving
 * and verifying both take the digest through SaveObjectJSON, so they must go on building the same
 * text. Loading hands detail::Load the callbacks that read, verify, reset and save the record in
 * use.
 */
#include "save/remove_ads_save_load.h"

#include <nlohmann/json.hpp>

#include "engine/services/data_folder.h"
#include "engine/services/text_file.h"
#include "save/record_file.h"

namespace save {

RemoveAdsSaveData RemoveAdsSaveData::Instance;

void RemoveAdsSaveData::ResetInstance() {
    Instance = RemoveAdsSaveData();
}

namespace {

nlohmann::ordered_json ToJson(const RemoveAdsSaveData& record) {
    nlohmann::ordered_json json;
    // ordered_json keeps insertion order and the digest covers the exact text, so renaming or
    // reordering keys makes existing files fail verification.
    json["RemoveAds"] = record.RemoveAds;
    json["hashOfSaveData"] = record.hashOfSaveData;
    return json;
}

}  // namespace

void RemoveAdsSaveLoad::SaveProgress() {
    // Must come before the write, which puts this digest into the file.
    RemoveAdsSaveData::Instance.hashOfSaveData = HashGenerator(SaveObjectJSON());
    detail::Write(GetSavePath(), detail::Layout(ToJson(RemoveAdsSaveData::Instance)));
}

RemoveAdsSaveData RemoveAdsSaveLoad::SaveObjectCreator() {
    // Copies the flag but not the old digest, so the digest never covers itself. A new field must
    // be passed on here to be covered.
    return RemoveAdsSaveData(RemoveAdsSaveData::Instance.RemoveAds);
}

std::string RemoveAdsSaveLoad::SaveObjectJSON() {
    return detail::Layout(ToJson(SaveObjectCreator()));
}

void RemoveAdsSaveLoad::LoadProgress() {
    detail::Load({
        GetSavePath(),
        "RemoveAdsSave file modification detected, Resetting your progress !",
        "RemoveAds Load Successful --> ",
        "Remove Ads Creation Successful --> ",
        [](const nlohmann::json& object) {
            RemoveAdsSaveData& record = RemoveAdsSaveData::Instance;
            return detail::ReadMember(object, "RemoveAds", record.RemoveAds) &&
                   detail::ReadMember(object, "hashOfSaveData", record.hashOfSaveData);
        },
        [] {
            return HashGenerator(SaveObjectJSON()) == RemoveAdsSaveData::Instance.hashOfSaveData;
        },
        [] { RemoveAdsSaveData::Instance = RemoveAdsSaveData(); },
        &SaveProgress,
    });
}

std::string RemoveAdsSaveLoad::HashGenerator(const std::string& saveContent) {
    return detail::Sha256Hex(saveContent);
}

void RemoveAdsSaveLoad::DeleteProgress() {
    std::string path = GetSavePath();
    // The write guard is lifted only once the file is really deleted; the record in memory stays
    // as it is.
    if (engine::TextFile::Exists(path) && engine::TextFile::Delete(path)) detail::Forget(path);
}

std::string RemoveAdsSaveLoad::GetSavePath() {
    return engine::DataFolder::File("RemoveAdsSavedGame.json");
}

}  // namespace save

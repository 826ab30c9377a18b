#pragma once
// Reads and writes the remove-ads file, guarded by its digest like the progress file.

#include <string>

#include "save/remove_ads_save_data.h"

namespace save {

class RemoveAdsSaveLoad {
  public:
    RemoveAdsSaveLoad() = delete;

    static void SaveProgress();
    static RemoveAdsSaveData SaveObjectCreator();
    static std::string SaveObjectJSON();
    static void LoadProgress();
    static std::string HashGenerator(const std::string& saveContent);
    static void DeleteProgress();

  private:
    static std::string GetSavePath();
};

}  // namespace save

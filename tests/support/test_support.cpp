#include "tests/support/test_support.h"

#include <stdlib.h>

#include <cstdio>
#include <system_error>

#include "engine/scene/content_paths.h"
#include "engine/services/data_folder.h"

namespace engine::test {

GameObject* Make(const std::string& name, GameObject* parent, bool active) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    o->SetActive(active);
    return o;
}

void EngineTest::TearDown() {
    engine_.reset();
    ContentPaths::Reset();
}

TempDataFolder::TempDataFolder(const std::string& prefix) {
    std::string dir = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror(("cannot make a folder like " + dir).c_str());
        std::abort();
    }
    path_ = dir;
    DataFolder::SetOverride(path_.string());
}

TempDataFolder::~TempDataFolder() {
    DataFolder::ClearOverride();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace engine::test

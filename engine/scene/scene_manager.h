#pragma once
// Scenes: loading by name or build index, plainly or asynchronously, and which one is active.
//
// A scene is content/scenes/<name>.json (docs/scene-format.md). The scene index,
// content/scenes/index.json, lists scene names in build-index order. One scene is active at a
// time. A load replaces it at the end of the frame in which it is due: the old scene's objects
// are destroyed (their routines and timed calls end; objects kept with DontDestroyOnLoad
// survive), then the new scene's objects wake in file order (Awake, OnEnable), and their Start
// runs before their first Update in the next frame.
//
// A request that cannot be met (no such scene, a file that does not parse, an index out of
// range) logs an error, returns false (or a failed handle) and leaves the current scene as it
// is. A newer request replaces one that has not switched yet.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/scene/content_paths.h"

namespace engine {
namespace detail {
struct BuildRoom;
}

class JsonDocument;

struct Scene {
    std::string name;     // "" before any scene is loaded
    int buildIndex = -1;  // position in the scene index; -1 when the scene is not listed
    bool IsValid() const { return !name.empty(); }
};

// Follows an asynchronous load. progress() rises over several frames, at most 0.9 while
// loading, and is 1 with isDone() once the new scene is active. A load that could not start or
// was replaced by a newer request reports failed() and never isDone().
class AsyncOperation {
  public:
    struct State {
        float progress = 0.0f;
        bool done = false;
        bool failed = false;
    };
    AsyncOperation() = default;
    explicit AsyncOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}
    float progress() const { return state_ ? state_->progress : 0.0f; }
    bool isDone() const { return state_ && state_->done; }
    bool failed() const { return !state_ || state_->failed; }

  private:
    std::shared_ptr<State> state_;
};

class SceneManager : public EngineSystem {
  public:
    SceneManager();
    ~SceneManager() override;
    SystemOrder Order() const override { return SystemOrder::Scenes; }
    void EndOfFrame() override;

    // Folders (process-wide; see content_paths.h). The app passes `--scenes DIR` here.
    static void SetScenesDirectory(std::string dir) {
        ContentPaths::SetScenesDirectory(std::move(dir));
    }
    static void SetTemplatesDirectory(std::string dir) {
        ContentPaths::SetTemplatesDirectory(std::move(dir));
    }
    static void SetAssetsDirectory(std::string dir) {
        ContentPaths::SetAssetsDirectory(std::move(dir));
    }

    // Replaces the active scene at the end of this frame. False (with an error) when the scene
    // cannot be loaded; the current scene then stays.
    static bool LoadScene(const std::string& name);
    static bool LoadScene(int buildIndex);
    static AsyncOperation LoadSceneAsync(const std::string& name);
    static AsyncOperation LoadSceneAsync(int buildIndex);

    static Scene GetActiveScene();
    // The scene index (read once per engine from <scenes>/index.json). An entry that is not a
    // scene name (not a text, or a text such as "../x" that names no file of the folder) is an
    // error naming the file and the entry, and is left out; the entries after it move up.
    static int sceneCountInBuildSettings();
    static int BuildIndexOf(const std::string& name);  // -1 when not listed
    static std::string SceneNameAt(int buildIndex);    // "" when out of range

    // The running engine's manager.
    static SceneManager& Get();

  private:
    struct Pending;
    // Scene files parsed before, by path, with the text they were parsed from.
    struct Parsed {
        std::string text;
        std::shared_ptr<const JsonDocument> document;
    };
    std::map<std::string, Parsed> parsed_;
    bool Request(const std::string& name, std::shared_ptr<AsyncOperation::State> async);
    bool RequestIndex(int buildIndex, std::shared_ptr<AsyncOperation::State> async);
    const std::vector<std::string>& Index();
    void CancelPending();
    void Switch(Pending& p);
    bool BuildSome(Pending& p, std::size_t budget);

    // The path index and template chain each load builds in, handed from one load to the next
    // (a level loaded again finds its paths' entries there); room for `roomFor` paths was made.
    std::unique_ptr<detail::BuildRoom> room_;
    std::size_t roomFor_ = 0;
    std::unique_ptr<Pending> pending_;  // after room_: a load's builder goes before its room
    std::optional<std::vector<std::string>> index_;
    std::string indexDirectory_;  // the folder index_ was read from
    Scene active_;
};

}  // namespace engine

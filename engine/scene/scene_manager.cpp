#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/scene/json_file.h"
#include "engine/scene/object_builder.h"

namespace engine {

namespace {

// An asynchronous load builds its objects over at least this many frames (fewer only when the
// scene has fewer root objects), and at most this many objects a frame.
constexpr std::size_t kAsyncBuildFrames = 4;
constexpr std::size_t kAsyncMaxObjectsPerFrame = 256;
constexpr float kLoadedProgress = 0.9f;

bool ValidSceneName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos &&
           name != "." && name != "..";
}

int g_nextSceneId = 1;

}  // namespace

struct SceneManager::Pending {
    std::string name;
    int buildIndex = -1;
    std::string file;                           // for messages: "MainMenu.json"
    std::shared_ptr<const JsonDocument> file_;  // the parsed scene file
    const JsonValue& doc() const { return file_->root(); }
    std::shared_ptr<AsyncOperation::State> async;  // null for a plain load

    // Built so far (asynchronous loads build before they switch).
    int sceneId = 0;
    std::unique_ptr<LoadContext> ctx;
    std::vector<Ref<GameObject>> objects;
    std::unique_ptr<detail::ObjectBuilder> builder;
    std::size_t nextRoot = 0;
    std::size_t total = 0;
    bool built = false;
};

SceneManager::SceneManager() = default;

SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Get() {
    return Engine::Get().System<SceneManager>();
}

bool SceneManager::LoadScene(const std::string& name) {
    return Get().Request(name, nullptr);
}

bool SceneManager::LoadScene(int buildIndex) {
    return Get().RequestIndex(buildIndex, nullptr);
}

AsyncOperation SceneManager::LoadSceneAsync(const std::string& name) {
    auto state = std::make_shared<AsyncOperation::State>();
    if (!Get().Request(name, state)) state->failed = true;
    return AsyncOperation(state);
}

AsyncOperation SceneManager::LoadSceneAsync(int buildIndex) {
    auto state = std::make_shared<AsyncOperation::State>();
    if (!Get().RequestIndex(buildIndex, state)) state->failed = true;
    return AsyncOperation(state);
}

Scene SceneManager::GetActiveScene() {
    return Get().active_;
}

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(Get().Index().size());
}

int SceneManager::BuildIndexOf(const std::string& name) {
    const auto& index = Get().Index();
    auto it = std::find(index.begin(), index.end(), name);
    return it == index.end() ? -1 : static_cast<int>(it - index.begin());
}

std::string SceneManager::SceneNameAt(int buildIndex) {
    const auto& index = Get().Index();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(index.size())) return {};
    return index[static_cast<std::size_t>(buildIndex)];
}

const std::vector<std::string>& SceneManager::Index() {
    const std::string dir = ContentPaths::ScenesDirectory();
    if (index_ && indexDirectory_ == dir) return *index_;
    index_.emplace();
    indexDirectory_ = dir;
    JsonDocument indexFile;
    const JsonValue& doc = indexFile.root();
    std::string error;
    // Without an index, scenes still load by name; only build indices are unknown.
    if (!detail::ReadJsonFile(dir + "/index.json", "index.json", indexFile, error)) {
        if (!error.empty()) Log::Error(error);
        return *index_;
    }
    if (!doc.is_array()) {
        Log::Error("index.json: expected a list of scene names, got " + detail::Describe(doc));
        return *index_;
    }
    // A bad entry is left out: no search or load may ever take it for a scene.
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const std::string entry = "index.json: [" + std::to_string(i) + "]: ";
        if (!doc[i].is_string()) {
            Log::Error(entry + "expected a scene name, got " + detail::Describe(doc[i]) +
                       "; skipped");
            continue;
        }
        std::string name = doc[i].get<std::string>();
        if (!ValidSceneName(name)) {
            Log::Error(entry + detail::Describe(doc[i]) + " is not a scene name; skipped");
            continue;
        }
        index_->push_back(std::move(name));
    }
    return *index_;
}

bool SceneManager::RequestIndex(int buildIndex, std::shared_ptr<AsyncOperation::State> async) {
    std::string name = SceneNameAt(buildIndex);
    if (name.empty()) {
        Log::Error("No scene at build index " + std::to_string(buildIndex) +
                   " (the scene index lists " + std::to_string(Index().size()) + ")");
        return false;
    }
    return Request(name, std::move(async));
}

bool SceneManager::Request(const std::string& name, std::shared_ptr<AsyncOperation::State> async) {
    const std::string file = name + ".json";
    const std::string dir = ContentPaths::ScenesDirectory();
    if (!ValidSceneName(name)) {
        Log::Error("Scene '" + name + "' does not exist (not a scene name)");
        return false;
    }
    auto p = std::make_unique<Pending>();
    std::string error;
    const std::string path = dir + "/" + file;
    std::string text;
    if (!detail::ReadTextFile(path, text, error)) {
        if (error.empty())
            Log::Error("Scene '" + name + "' does not exist (no " + file + " in " + dir + ")");
        else
            Log::Error(error);
        return false;
    }
    // A scene loaded again (the next level, a retry) is parsed once: the file is read each
    // time, and its parse is kept for as long as the text stays the same.
    Parsed& parsed = parsed_[path];
    if (!parsed.document || parsed.text != text) {
        auto document = std::make_shared<JsonDocument>();
        if (!detail::ParseJsonText(text, file, *document, error)) {
            parsed_.erase(path);
            Log::Error(error);
            return false;
        }
        parsed.text = std::move(text);
        parsed.document = std::move(document);
    }
    p->file_ = parsed.document;
    if (!p->doc().is_object() || !p->doc().contains("objects") || !p->doc()["objects"].is_array()) {
        Log::Error(file + ": a scene file is an object with a list \"objects\"");
        return false;
    }
    // The objects are built in the frame's end step, while the engine walks its systems; the
    // asset database that templates and assets are read through is made before that.
    Engine::Get().System<AssetDatabase>();
    p->name = name;
    p->buildIndex = BuildIndexOf(name);
    p->file = file;
    p->async = std::move(async);
    CancelPending();
    pending_ = std::move(p);
    return true;
}

void SceneManager::CancelPending() {
    if (!pending_) return;
    auto p = std::move(pending_);
    if (p->async) p->async->failed = true;
    if (p->sceneId != 0) Engine::Get().UnloadSceneObjects(p->sceneId);
}

// Builds root objects until `budget` objects are made this call; true once all are built.
bool SceneManager::BuildSome(Pending& p, std::size_t budget) {
    Engine& engine = Engine::Get();
    if (!p.ctx) {
        p.sceneId = g_nextSceneId++;
        p.ctx = std::make_unique<LoadContext>(p.file);
        for (const auto& d : p.doc()["objects"]) p.total += detail::CountObjects(d);
        // Only one load builds at a time; whatever one given up left in the room goes first.
        if (!room_) room_ = std::make_unique<detail::BuildRoom>();
        room_->paths.Forget();
        room_->chain.clear();
        if (p.total > roomFor_) {
            room_->paths.Reserve(p.total);
            roomFor_ = p.total;
        }
        p.builder = std::make_unique<detail::ObjectBuilder>(*p.ctx, p.objects, *room_);
        for (const auto& key : p.doc().items())
            if (key.key() != "objects")
                p.ctx->Error("unknown key '" + std::string(key.key()) + "'");
        p.objects.reserve(p.total);
    }
    const auto& roots = p.doc()["objects"];
    // New objects go to the scene being built, not the one still running.
    const int running = engine.activeScene();
    engine.SetActiveScene(p.sceneId);
    const std::size_t start = p.builder->built();
    while (p.nextRoot < roots.size() && p.builder->built() - start < budget) {
        p.builder->Build(roots[p.nextRoot], nullptr, "",
                         "objects[" + std::to_string(p.nextRoot) + "]");
        ++p.nextRoot;
    }
    engine.SetActiveScene(running);
    if (p.nextRoot < roots.size()) return false;
    p.ctx->ResolveAll(*p.builder);
    p.built = true;
    // The paths were for the references within the file, all resolved now.
    room_->paths.Forget();
    room_->chain.clear();
    return true;
}

void SceneManager::EndOfFrame() {
    if (!pending_) return;
    Pending& p = *pending_;
    if (p.async && !p.built) {
        std::size_t perFrame =
            (p.doc()["objects"].size() + kAsyncBuildFrames - 1) / kAsyncBuildFrames;
        perFrame = std::clamp<std::size_t>(perFrame, 1, kAsyncMaxObjectsPerFrame);
        bool done = BuildSome(p, perFrame);
        const float fraction =
            p.total ? float(p.builder->built()) / float(p.total) : (done ? 1.0f : 0.0f);
        p.async->progress = std::min(kLoadedProgress, kLoadedProgress * fraction);
        if (done) p.async->progress = kLoadedProgress;
        return;  // the switch comes in a later frame, once everything is built
    }
    // Anything the old scene does while it goes (OnDestroy) or the new one does while it wakes
    // (Awake) may ask for another load; that one waits for the next frame.
    auto owned = std::move(pending_);
    Switch(*owned);
}

void SceneManager::Switch(Pending& p) {
    Engine& engine = Engine::Get();
    engine.UnloadSceneObjects(engine.activeScene());
    if (!p.built) {
        // A plain load builds now, after the old scene is gone.
        BuildSome(p, static_cast<std::size_t>(-1));
    }
    engine.SetActiveScene(p.sceneId);
    active_ = Scene{p.name, p.buildIndex};
    engine.FinishConstruction(detail::LiveObjects(p.objects));
    if (p.async) {
        p.async->progress = 1.0f;
        p.async->done = true;
    }
}

}  // namespace engine

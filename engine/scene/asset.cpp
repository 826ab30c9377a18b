/*
 * Finds content files by name and turns them into shared assets, templates and pictures. The
 * folder settings sit in one process-wide record, where unset folders are derived from the scenes
 * folder. A load looks in its cache first, then checks the name or path, then reads the file; an
 * asset's data goes to the loader registered for its kind, so kinds must be registered before they
 * are loaded. Failed assets and templates are tried again at the next request, while a failed
 * picture is remembered.
 */
#include "engine/scene/asset.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/scene/content_paths.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/json_file.h"

namespace engine {

// ---------------------------------------------------------------- ContentPaths

namespace {
struct Paths {
    std::string scenes = "content/scenes";
    // Left empty, `templates` and `assets` mean the folders of those names beside `scenes`.
    std::string templates;
    std::string assets;
};
Paths& CurrentPaths() {
    static Paths paths;
    return paths;
}
std::string Beside(const std::string& scenes, const char* folder) {
    // "content/scenes/", "content/scenes/." and "." name folders too; go up from the folder
    // itself, not from the last word of its name.
    std::filesystem::path p = std::filesystem::path(scenes).lexically_normal();
    // After a trailing slash the last part is empty; dropping it makes "content/scenes/" lead to
    // "content/templates" and not to "content/scenes/templates".
    if (!p.has_filename()) p = p.parent_path();
    if (p.empty()) p = ".";
    return (p / ".." / folder).lexically_normal().string();
}
}  // namespace

namespace ContentPaths {
void SetScenesDirectory(std::string dir) {
    CurrentPaths().scenes = std::move(dir);
}
void SetTemplatesDirectory(std::string dir) {
    CurrentPaths().templates = std::move(dir);
}
void SetAssetsDirectory(std::string dir) {
    CurrentPaths().assets = std::move(dir);
}
std::string ScenesDirectory() {
    return CurrentPaths().scenes;
}
std::string TemplatesDirectory() {
    auto& p = CurrentPaths();
    // Derived at each call, so a later change of the scenes folder moves this one too, unless it
    // was set itself.
    return p.templates.empty() ? Beside(p.scenes, "templates") : p.templates;
}
std::string AssetsDirectory() {
    auto& p = CurrentPaths();
    return p.assets.empty() ? Beside(p.scenes, "assets") : p.assets;
}
std::string ContentDirectory() {
    std::filesystem::path assets = std::filesystem::path(AssetsDirectory()).lexically_normal();
    if (!assets.has_filename()) assets = assets.parent_path();
    const std::filesystem::path content = assets.parent_path();
    // A bare "assets" has no parent in its text, so the current folder is named instead.
    return content.empty() ? "." : content.string();
}
bool Inside(const std::string& path, const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Resolves links and ".." but accepts a tail that does not exist yet, so a file about to be
    // written can be tested as well. If this fails, the answer is no.
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    const fs::path r = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
        if (ri->empty()) continue;  // the trailing "" of "dir/"
        // Compared part by part, not as text: "/data/content2" is not inside "/data/content". The
        // root counts as inside itself.
        if (pi == p.end() || *pi != *ri) return false;
    }
    return true;
}
void Reset() {
    CurrentPaths() = Paths{};
}
}  // namespace ContentPaths

// ---------------------------------------------------------------- Asset, Template

Asset::~Asset() = default;

struct Template::Data {
    std::string name;
    std::string file;
    JsonDocument root;
    // Mutable so that the const `BuiltBefore` can set it. The data is shared by the handles on one
    // cached template, so the flag is shared too.
    mutable bool built = false;
};

const std::string& Template::name() const {
    // An empty handle still has to return a reference, so it needs a string that outlives the
    // call.
    static const std::string empty;
    return data_ ? data_->name : empty;
}

const std::string& Template::file() const {
    static const std::string empty;
    return data_ ? data_->file : empty;
}

const JsonValue& Template::root() const {
    static const JsonValue none{};
    return data_ ? data_->root.root() : none;
}

// Asks and marks in one step: the first call on a template returns false, later ones true. An
// empty handle gives false and marks nothing.
bool Template::BuiltBefore() const {
    if (!data_) return false;
    const bool before = data_->built;
    data_->built = true;
    return before;
}

Template Template::Load(const std::string& name) {
    std::string error;
    Template t = AssetDatabase::Get().TryLoadTemplate(name, error);
    if (!t) Log::Error(error);
    return t;
}

// ---------------------------------------------------------------- AssetDatabase

namespace {
struct Kind {
    AssetDatabase::Loader loader;
    const TypeInfo* fields = nullptr;
};
// Kept apart from the database object, so kinds can be registered without one. The transparent
// `std::less<>` allows a lookup by string_view without making a string.
std::map<std::string, Kind, std::less<>>& KindTable() {
    static std::map<std::string, Kind, std::less<>> kinds;
    return kinds;
}

// Names are relative paths inside a content folder; nothing may climb out of it.
bool SafeName(std::string_view name) {
    // A NUL would end the file name early: "a.json\0" would read a.json.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    // Checks each part between slashes: "units/robot" passes, while "a//b", "a/" and "../a" fail.
    // The `<=` gives the empty part after a final slash its turn.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}
}  // namespace

void AssetDatabase::RegisterKind(std::string kind, Loader loader, const TypeInfo* fields) {
    // Registering a name again replaces its earlier loader.
    KindTable()[std::move(kind)] = {std::move(loader), fields};
}

std::vector<std::pair<std::string, const TypeInfo*>> AssetDatabase::Kinds() {
    std::vector<std::pair<std::string, const TypeInfo*>> out;
    for (const auto& [name, kind] : KindTable()) out.emplace_back(name, kind.fields);
    return out;
}

bool AssetDatabase::HasKind(std::string_view kind) {
    return KindTable().find(kind) != KindTable().end();
}

AssetDatabase& AssetDatabase::Get() {
    return Engine::Get().System<AssetDatabase>();
}

std::shared_ptr<Asset> AssetDatabase::Load(const std::string& name) {
    std::string error;
    auto asset = TryLoad(name, error);
    if (!asset) Log::Error(error);
    return asset;
}

std::shared_ptr<Asset> AssetDatabase::TryLoad(const std::string& name, std::string& error) {
    // Comes before the name check, so an asset put in by `Add` is found even under a name that
    // could not be a file.
    if (auto it = assets_.find(name); it != assets_.end()) return it->second;
    if (!SafeName(name)) {
        error = "'" + name + "' is not a valid asset name";
        return nullptr;
    }
    const std::string file = name + ".json";
    // `loading_` holds the names whose loaders are still running. If a names b and b names a, the
    // second request for a stops here and does not recurse without end.
    if (loading_.count(name)) {
        error = file + ": asset '" + name + "' refers to itself";
        return nullptr;
    }
    JsonDocument dataFile;
    const JsonValue& data = dataFile.root();
    if (!detail::ReadJsonFile(ContentPaths::AssetsDirectory() + "/" + file, file, dataFile,
                              error)) {
        // A failure without a message is taken to mean that there is no such file.
        if (error.empty()) error = "no asset '" + name + "' in " + ContentPaths::AssetsDirectory();
        return nullptr;
    }
    if (!data.is_object()) {
        error = file + ": an asset file holds one JSON object";
        return nullptr;
    }
    auto kindIt = data.find("kind");
    if (kindIt == data.end() || !kindIt->is_string()) {
        error = file + ": no \"kind\" in the asset file";
        return nullptr;
    }
    const std::string kind(kindIt->str());
    auto loaderIt = KindTable().find(kind);
    if (loaderIt == KindTable().end()) {
        error = file + ": unknown asset kind '" + kind + "'";
        return nullptr;
    }
    loading_.insert(name);
    LoadContext ctx(file);
    auto asset = loaderIt->second.loader(data, ctx);
    // Removed whether or not the loader succeeded; otherwise a failed asset would seem to refer to
    // itself at the next try.
    loading_.erase(name);
    // References still waiting for scene objects are reported, but an asset that was built is kept
    // all the same.
    if (ctx.pendingFixups() > 0) ctx.Error("an asset cannot refer to scene objects");
    if (!asset) {
        error = file + ": the " + kind + " could not be built";
        return nullptr;
    }
    asset->name = name;
    // Stored only on success; from here on, requests for this name share the one instance.
    assets_[name] = asset;
    return asset;
}

void AssetDatabase::Add(std::shared_ptr<Asset> asset) {
    if (!asset) return;
    std::string key = asset->name;
    // Replaces an asset cached under the same name; holders of the earlier one keep it.
    assets_[key] = std::move(asset);
}

bool AssetDatabase::IsLoaded(const std::string& name) const {
    return assets_.find(name) != assets_.end();
}

Template AssetDatabase::TryLoadTemplate(const std::string& name, std::string& error) {
    if (auto it = templates_.find(name); it != templates_.end()) return Template(it->second);
    if (!SafeName(name)) {
        error = "'" + name + "' is not a valid template name";
        return {};
    }
    const std::string file = name + ".json";
    auto data = std::make_shared<Template::Data>();
    data->name = name;
    data->file = file;
    if (!detail::ReadJsonFile(ContentPaths::TemplatesDirectory() + "/" + file, file, data->root,
                              error)) {
        if (error.empty())
            error = "no template '" + name + "' in " + ContentPaths::TemplatesDirectory();
        return {};
    }
    if (!data->root.root().is_object()) {
        error = file + ": a template file holds one object description";
        return {};
    }
    // Reached only with a readable object, so a file mended after a failure is read afresh next
    // time.
    templates_[name] = data;
    return Template(std::move(data));
}

std::shared_ptr<const PngImage> AssetDatabase::LoadPicture(const std::string& path,
                                                           std::string& error) {
    if (auto it = pictures_.find(path); it != pictures_.end()) {
        // A remembered failure returns its message again with a null image; after a success this
        // empties `error`.
        error = it->second.error;
        return it->second.image;
    }
    // The entry is made before the checks, so failures are cached as well and a missing file is
    // not looked for again under this path.
    Picture& picture = pictures_[path];
    const std::string named = "PNG file '" + path + "'";
    // Pictures sit anywhere in the content folder ("../textures/Grass.png"), never outside it.
    namespace fs = std::filesystem;
    const fs::path assets = fs::path(ContentPaths::AssetsDirectory()).lexically_normal();
    fs::path content = (assets / "..").lexically_normal();
    if (!content.has_filename()) content = content.parent_path();
    // Opened as named, as model files are: the assets folder may be a link into the content.
    const fs::path full = assets / path;
    // Worked out on the text of the paths: from "content/assets", "../textures/Grass.png" becomes
    // "textures/Grass.png", while "../../x.png" becomes "../x.png" and is refused.
    const fs::path inside = full.lexically_normal().lexically_relative(content);
    // An absolute path is refused by itself, since joining it to the assets folder would discard
    // the folder.
    const bool escapes =
        path.empty() || fs::path(path).is_absolute() || inside.empty() || *inside.begin() == "..";
    std::error_code ec;
    if (escapes)
        picture.error = named + " is outside the content folder";
    else if (!fs::is_regular_file(full, ec))
        picture.error = "no " + named + " in " + ContentPaths::AssetsDirectory();
    else if (std::string why; !(picture.image = ReadPngFile(full.string(), why)))
        picture.error = named + ": " + why;
    error = picture.error;
    return picture.image;
}

namespace detail {
std::string CheckAssetFile(const std::string& path, std::string_view signature,
                           std::string_view kind) {
    const std::string full = ContentPaths::AssetsDirectory() + "/" + path;
    const std::string named = std::string(kind) + " file '" + path + "'";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec))
        return "no " + named + " in " + ContentPaths::AssetsDirectory();
    std::ifstream in(full, std::ios::binary);
    // Reads just as many bytes as the signature has. A shorter file fails the read and gets the
    // same message as one that begins differently.
    std::string head(signature.size(), '\0');
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size())) || head != signature)
        return "'" + path + "' is not a " + std::string(kind) + " file";
    return {};
}

void LoadRecordFields(const TypeInfo& type, void* self, const JsonValue& data, LoadContext& ctx,
                      std::string_view skipKey) {
    ctx.SetOwner(type.name);
    for (auto it = data.begin(); it != data.end(); ++it) {
        // The caller's own key, such as "kind", is no field of the record and would otherwise be
        // reported as unknown.
        if (it.key() == skipKey) continue;
        const FieldInfo* field = type.FindField(it.key());
        if (!field) {
            ctx.Error("unknown field '" + std::string(it.key()) + "' on " + type.name);
            // A bad key or value does not end the loop, so one pass reports them all and the good
            // fields still load. Fields the data leaves out keep their defaults.
            continue;
        }
        LoadContext::FieldScope scope(ctx, it.key());
        std::string error;
        if (!field->load(self, *it, ctx, error)) ctx.FieldError(error);
    }
}
}  // namespace detail

}  // namespace engine

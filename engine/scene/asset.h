#pragma once
// Assets and templates: content that scene objects refer to by name.
//
// An asset is one JSON file content/assets/<name>.json holding an object with a "kind"
// ("material", "texture", "sprite", "audioclip", ...). The library that owns a kind registers
// how to build it; the database loads a file on first use and hands every later user the same
// instance, so a material changed at run time changes every renderer that uses it. The cache
// belongs to the running Engine, so each run (and each test) starts from the files.
//
//   // render library, inside RegisterRenderTypes():
//   engine::AssetDatabase::RegisterKind<Material>("material");  // fields from Material's table
//
// A template is one JSON file content/templates/<name>.json holding one object description
// (the same form as an object in a scene file); engine::Instantiate builds copies of it.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include "engine/core/json_value.h"

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/scene/png_image.h"

namespace engine {

class LoadContext;

class Asset {
  public:
    virtual ~Asset();
    std::string name;
};

// A template by name, as a component field holds it. Empty when no template is set or the file
// could not be read. Copies share the parsed file.
class Template {
  public:
    struct Data;  // the parsed file
    Template() = default;
    explicit Template(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

    // Looks the template up in the running engine's cache (reads the file on first use). An
    // empty handle, and an error in the log, when there is no such file or it does not parse.
    static Template Load(const std::string& name);

    bool valid() const { return data_ != nullptr; }
    explicit operator bool() const { return valid(); }
    const std::string& name() const;
    // File name for messages, e.g. "Soldier.json".
    const std::string& file() const;
    // The object description (a JSON object). Only valid handles have one.
    const JsonValue& root() const;
    const std::shared_ptr<const Data>& data() const { return data_; }
    // Whether a copy was built before: the mistakes in the file are reported with the first
    // copy only, not again with every copy after it. Marks the template as built.
    bool BuiltBefore() const;

  private:
    std::shared_ptr<const Data> data_;
};

class AssetDatabase : public EngineSystem {
  public:
    SystemOrder Order() const override { return SystemOrder::Assets; }

    // Builds an asset from its file's JSON object (which still holds "kind"). Returns nullptr
    // after reporting what is wrong through ctx; ctx also resolves other assets by name.
    using Loader = std::function<std::shared_ptr<Asset>(const JsonValue& data, LoadContext& ctx)>;

    // Kinds are process-wide: each library registers its own once, from its Register...Types().
    // Registering a kind again replaces its loader.
    // `fields` is the table the loader reads the file's keys through, for the reference of
    // scene types.
    static void RegisterKind(std::string kind, Loader loader, const TypeInfo* fields = nullptr);
    // Every registered kind with its table (nullptr where the loader has none), by kind.
    static std::vector<std::pair<std::string, const TypeInfo*>> Kinds();
    // For an asset class T (derived from Asset, with TRIFORM_RECORD): the file's other keys
    // are T's fields, by name; unknown fields and wrong types are logged and keep defaults.
    template <class T>
    static void RegisterKind(std::string kind);
    static bool HasKind(std::string_view kind);

    // The running engine's database.
    static AssetDatabase& Get();

    // The asset by name ("robot" reads <assets>/robot.json; "ui/back" reads
    // <assets>/ui/back.json). nullptr and an error in the log when it cannot be loaded.
    std::shared_ptr<Asset> Load(const std::string& name);
    template <class T>
    std::shared_ptr<T> Load(const std::string& name);
    // As Load, but the reason goes to `error` instead of the log.
    std::shared_ptr<Asset> TryLoad(const std::string& name, std::string& error);

    // Puts an asset made in code under its name; later loads of that name return it.
    void Add(std::shared_ptr<Asset> asset);
    bool IsLoaded(const std::string& name) const;

    // Templates share the engine's cache. Failures go to `error`.
    Template TryLoadTemplate(const std::string& name, std::string& error);

    // The PNG picture at `path` (relative to the assets folder, inside the content folder),
    // decoded on first use; every later texture or sprite naming the same file shares it, and a
    // file that failed is not read again. nullptr and the reason in `error`, naming the file as
    // "PNG file '<path>'", when it is missing, broken or over the limits.
    std::shared_ptr<const PngImage> LoadPicture(const std::string& path, std::string& error);

  private:
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets_;
    std::map<std::string, std::shared_ptr<const Template::Data>, std::less<>> templates_;
    std::set<std::string, std::less<>> loading_;  // guards against assets that name themselves
    struct Picture {
        std::shared_ptr<const PngImage> image;
        std::string error;  // why it could not be had, when image is nullptr
    };
    std::map<std::string, Picture, std::less<>> pictures_;
};

// The asset kind's display name for messages ("Material"); classes may declare
// `static constexpr const char* kAssetKind = "Material";`.
template <class A>
std::string AssetKindName() {
    if constexpr (requires { A::kAssetKind; })
        return A::kAssetKind;
    else if constexpr (requires { A::StaticType(); })
        return A::StaticType().name;
    else
        return "asset";
}

namespace detail {
// "a Texture", "an AudioClip": a type name with its article, for messages.
inline std::string WithArticle(std::string_view name) {
    const bool vowel =
        !name.empty() && std::string_view("AEIOUaeiou").find(name[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(name);
}
// Loads the keys of `data` (except "kind") into a record through its type table.
void LoadRecordFields(const TypeInfo& type, void* self, const JsonValue& data, LoadContext& ctx,
                      std::string_view skipKey);
// Empty when `path` (inside the assets folder) is a readable file that starts with `signature`;
// otherwise what is wrong with it, naming the file as "<kind> file '<path>'".
std::string CheckAssetFile(const std::string& path, std::string_view signature,
                           std::string_view kind);
}  // namespace detail

template <class T>
void AssetDatabase::RegisterKind(std::string kind) {
    static_assert(std::is_base_of_v<Asset, T>, "asset kinds derive from engine::Asset");
    RegisterKind(
        std::move(kind),
        [](const JsonValue& data, LoadContext& ctx) -> std::shared_ptr<Asset> {
            auto asset = std::make_shared<T>();
            detail::LoadRecordFields(T::StaticType(), static_cast<T*>(asset.get()), data, ctx,
                                     "kind");
            return asset;
        },
        &T::StaticType());
}

template <class T>
std::shared_ptr<T> AssetDatabase::Load(const std::string& name) {
    auto asset = Load(name);
    if (!asset) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(asset);
    if (!typed)
        Log::Error("Asset '" + name + "' is not " + detail::WithArticle(AssetKindName<T>()));
    return typed;
}

}  // namespace engine

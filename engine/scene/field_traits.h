#pragma once
// Field codecs: how a JSON value in a scene, template or asset file becomes a field value, and
// back. reflect.h's TypeBuilder::Field() picks FieldTraits<M> for the member type M; this header
// must be included wherever a type table with fields is defined.
//
// Supported field types (JSON form in brackets; docs/scene-format.md has the full rules):
//   bool [true]  int and other integers [3]  float, double [1.5]  std::string ["text"]
//   enums ["BottomCenter" by enumerator name, or 4 by value; names come from EnumNames<E>]
//   Vector2 [[x,y]]  Vector3 [[x,y,z]]  Quaternion [Euler degrees [x,y,z], or {x,y,z,w}]
//   Color [[r,g,b] or [r,g,b,a] in 0..1, or "#rrggbb" / "#rrggbbaa"]
//   MethodArg [null, true, 3, 1.5 or "text"]
//   std::vector<T> of any of these [[...]]
//   std::optional<T> of any of these [the value, or null for none]
//   records: any struct with TRIFORM_RECORD [{"field": value, ...}]
//   Ref<GameObject> ["Root/Child" path within the file, or null]
//   Ref<T> for a component class T [path of the object that has it]
//   std::shared_ptr<A> for an asset class A ["asset name"]
//   Template ["template name"]
//
// A codec changes its field only when the value fits; otherwise it returns false with `error`
// set and the field keeps its default. Lists and records load what fits and report each bad
// element or sub-field themselves through the LoadContext.
//
// Enums list their enumerators once, at global scope, in value order (the enum's values must
// be 0, 1, 2, ...):
//   TRIFORM_ENUM_NAMES(BannerPosition, "TopLeft", "TopCenter", "TopRight", "Center",
//                      "BottomLeft", "BottomCenter", "BottomRight");
// (TRIFORM_ENUM_NAMES_IN(ads, BannerPosition, ...) for an enum declared in a namespace.) A
// number outside the enumerators is refused and the field keeps its default, unless the table
// lists the field with .AnyInteger(): then any number the enum's underlying type holds is
// stored as it is, for code that gives such values a meaning of its own:
//   t.Field("Axis", &ObjectRotator::Axis).AnyInteger().Help("0 X, 1 Y, 2 Z; any other is X");

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/scene/asset.h"

namespace engine {

// What a codec may ask of the loader: where it is (for messages), and how to find what a name
// refers to. Object references are resolved only once every object of the file exists, so
// codecs record a fix-up that runs before any Awake.
class LoadContext {
  public:
    // `file` is the name messages start with ("MainMenu.json").
    explicit LoadContext(std::string file);
    // The same with a name the caller keeps alive for as long as the context lives.
    struct BorrowedName {};
    LoadContext(BorrowedName, const std::string& file);
    virtual ~LoadContext();
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    // --- where we are, for messages ---
    const std::string& file() const { return *file_; }
    const std::string& objectPath() const { return objectPath_; }
    void SetObjectPath(std::string path) { objectPath_ = std::move(path); }
    // The class whose fields are being read ("Text"); also forgets any field scope. `holder`
    // is the scene object those fields belong to, when there is one: a reference read for it
    // is set only if it is still alive when references resolve (an asynchronous load builds
    // over several frames, and game code may destroy what it has built so far).
    void SetOwner(std::string_view typeName, const Object* holder = nullptr);
    const std::string& owner() const { return owner_; }

    // Names the part of a field being read: the loader opens one with the field's name, lists
    // and records add "[2]" and ".speed".
    class FieldScope {
      public:
        FieldScope(LoadContext& ctx, std::string_view segment);
        ~FieldScope();
        FieldScope(const FieldScope&) = delete;
        FieldScope& operator=(const FieldScope&) = delete;

      private:
        LoadContext& ctx_;
        std::size_t size_;
    };
    const std::string& fieldPath() const { return fieldPath_; }

    // "<file>: <object path>: <message>" as an error (no object part outside any object).
    void Error(std::string_view message);
    // "<file>: <object path>: field '<field path>' on <owner>: <message>" as an error.
    void FieldError(std::string_view message);
    int errorCount() const { return errors_; }
    // Counts errors without logging them (a file whose mistakes were told already).
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    // An error of the load as a whole (a limit reached), told even while quiet.
    void LimitError(std::string_view message);

    // --- references ---
    // `assign` receives the object (a GameObject, or a Component for tokens) the reference
    // names, or nullptr for none; false with `error` set when it is the wrong sort of thing.
    using Assign = std::function<bool(Object* target, std::string& error)>;
    // A path from a root object of the file being loaded: "Canvas/Panel/Title".
    void ResolvePathLater(std::string path, Assign assign);
    // A reference written by a copy of a live object (see CopySession).
    void ResolveTokenLater(std::uint32_t token, Assign assign);

    virtual std::shared_ptr<Asset> FindAsset(const std::string& name, std::string& error);
    virtual Template FindTemplate(const std::string& name, std::string& error);

    // --- loader side ---
    struct Resolver {
        virtual ~Resolver() = default;
        virtual Object* FindPath(std::string_view path) = 0;  // a GameObject, or nullptr
        virtual Object* FindToken(std::uint32_t token) = 0;   // nullptr when unknown
    };
    // Runs every recorded fix-up once; an unresolved one is logged and its field keeps its
    // default.
    void ResolveAll(Resolver& resolver);
    std::size_t pendingFixups() const { return fixups_.size(); }

  private:
    friend class FieldScope;
    struct Fixup {
        bool byToken = false;
        std::uint32_t token = 0;
        std::string path;
        std::string where;  // message prefix captured when the reference was read
        Assign assign;
        bool held = false;  // whether `holder` names the object the field belongs to
        std::weak_ptr<char> holder;
    };
    Fixup NewFixup();
    std::string ObjectPrefix() const;  // "<file>: <object path>: "
    std::string FieldPrefix() const;   // the same and "field '<path>' on <owner>: "
    void LogError(const std::string& text, bool evenWhenQuiet = false);

    std::string ownFile_;
    const std::string* file_ = &ownFile_;
    std::string objectPath_;
    std::string owner_;
    const Object* holder_ = nullptr;
    std::string fieldPath_;
    int errors_ = 0;
    bool quiet_ = false;
    std::vector<Fixup> fixups_;
};

// While a live object is being copied, reference fields save as {"$ref": token} so the copy's
// loader can point them into the copy (or at the same outside object). Outside a session they
// save as paths.
class CopySession {
  public:
    CopySession();
    ~CopySession();
    CopySession(const CopySession&) = delete;
    CopySession& operator=(const CopySession&) = delete;
    static CopySession* Current();
    std::uint32_t Token(Object* target);
    Object* Target(std::uint32_t token) const {
        return token < targets_.size() ? targets_[token].first : nullptr;
    }
    // Whether the target was still alive when saved (a dead reference stays empty).
    bool Alive(std::uint32_t token) const;

    // Assets travel by identity, so a copy shares even an asset made in code.
    std::uint32_t AssetToken(std::shared_ptr<Asset> asset);
    std::shared_ptr<Asset> AssetAt(std::uint32_t token) const {
        return token < assets_.size() ? assets_[token] : nullptr;
    }

  private:
    std::vector<std::pair<Object*, std::weak_ptr<char>>> targets_;
    std::vector<std::shared_ptr<Asset>> assets_;
    CopySession* previous_;
};

template <class E>
struct EnumNames {
    static constexpr bool kListed = false;
};

namespace detail {

// A short, quoted rendering of a JSON value for messages: "big", 12, [1,2].
std::string Describe(const JsonValue& value);
std::string Expected(std::string_view what, const JsonValue& got);
// The float as the shortest decimal that reads back to it (saved files stay readable).
double ShortFloat(float v);
// Whether a number read for a float field fits a float rather than turning infinite, and the
// message when it does not. A file's text never holds an infinite number: one comes only from
// a copy of a live object, and is kept as it is.
inline bool FitsFloat(double d) {
    return !std::isfinite(d) || std::fabs(d) <= double(std::numeric_limits<float>::max());
}
std::string OutOfFloatRange(const JsonValue& got);

// Writers of saved values, out of line so that a type table needs only the JSON library's
// declarations. A list starts empty and each PushElement gives its new last element (null) to
// fill; a token is the object {key: token}.
void SaveNull(nlohmann::json& out);
void SaveBool(bool value, nlohmann::json& out);
void SaveSigned(std::int64_t value, nlohmann::json& out);
void SaveUnsigned(std::uint64_t value, nlohmann::json& out);
void SaveDouble(double value, nlohmann::json& out);
void SaveString(std::string value, nlohmann::json& out);
void SaveEmptyList(nlohmann::json& out);
nlohmann::json& PushElement(nlohmann::json& list);
void SaveToken(const char* key, std::uint32_t token, nlohmann::json& out);
template <class T>
void SaveInteger(T value, nlohmann::json& out) {
    if constexpr (std::is_signed_v<T>)
        SaveSigned(static_cast<std::int64_t>(value), out);
    else
        SaveUnsigned(static_cast<std::uint64_t>(value), out);
}

bool LoadVector3(Vector3& out, const JsonValue& v, std::string& error);
bool LoadQuaternion(Quaternion& out, const JsonValue& v, std::string& error);
bool LoadColor(Color& out, const JsonValue& v, std::string& error);

template <class T>
constexpr bool kIsRecord = requires {
    T::StaticType();
}
&&!std::is_base_of_v<Component, T> && !std::is_base_of_v<Asset, T>;

template <class T>
LoadContext::Assign AssignRef(Ref<T>& ref) {
    return [&ref](Object* target, std::string& error) {
        if (!target) {
            ref.Reset();
            return true;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            if (auto* o = dynamic_cast<GameObject*>(target)) {
                ref.Reset(o);
                return true;
            }
            if (auto* c = dynamic_cast<Component*>(target)) {
                ref.Reset(&c->gameObject());
                return true;
            }
            error = "not an object";
            return false;
        } else {
            if (auto* t = dynamic_cast<T*>(target)) {
                ref.Reset(t);
                return true;
            }
            GameObject* o = dynamic_cast<GameObject*>(target);
            if (!o)
                if (auto* c = dynamic_cast<Component*>(target)) o = &c->gameObject();
            if (o)
                if (auto* t = o->GetComponent<T>()) {
                    ref.Reset(t);
                    return true;
                }
            error = std::string("'")
                        .append(o ? ObjectPath(*o) : std::string("?"))
                        .append("' has no ")
                        .append(T::StaticType().name);
            return false;
        }
    };
}

}  // namespace detail

// ---------------------------------------------------------------- scalars

template <>
struct FieldTraits<bool> {
    static std::string Name() { return "bool"; }
    static bool Load(bool& f, const JsonValue& v, LoadContext&, std::string& error) {
        if (!v.is_boolean()) return error = detail::Expected("true or false", v), false;
        f = v.get<bool>();
        return true;
    }
    static void Save(const bool& f, nlohmann::json& out) { detail::SaveBool(f, out); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string Name() { return std::is_signed_v<T> ? "int" : "unsigned int"; }
    static bool Load(T& f, const JsonValue& v, LoadContext&, std::string& error) {
        using L = std::numeric_limits<T>;
        if (v.is_number_integer()) {
            if (v.is_number_unsigned()) {
                auto u = v.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(L::max()))
                    return error = "integer " + detail::Describe(v) + " is out of range", false;
                f = static_cast<T>(u);
                return true;
            }
            auto i = v.get<std::int64_t>();
            if (i < static_cast<std::int64_t>(L::min()) ||
                (i > 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(L::max())))
                return error = "integer " + detail::Describe(v) + " is out of range", false;
            f = static_cast<T>(i);
            return true;
        }
        if (v.is_number_float()) {
            // 3.0 is a fine way to write 3; 2.5 is not an integer. Both bounds are powers of two,
            // which a double holds exactly: the largest value is 2^digits - 1.
            double d = v.get<double>();
            if (std::floor(d) != d || d < double(L::min()) || d >= std::ldexp(1.0, L::digits))
                return error = detail::Expected("an integer", v), false;
            f = static_cast<T>(d);
            return true;
        }
        return error = detail::Expected("an integer", v), false;
    }
    static void Save(const T& f, nlohmann::json& out) { detail::SaveInteger(f, out); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Name() { return "float"; }
    static bool Load(T& f, const JsonValue& v, LoadContext&, std::string& error) {
        if (!v.is_number()) return error = detail::Expected("a number", v), false;
        const double d = v.get<double>();
        if constexpr (std::is_same_v<T, float>)
            if (!detail::FitsFloat(d)) return error = detail::OutOfFloatRange(v), false;
        f = static_cast<T>(d);
        return true;
    }
    static void Save(const T& f, nlohmann::json& out) {
        if constexpr (std::is_same_v<T, float>)
            detail::SaveDouble(detail::ShortFloat(f), out);
        else
            detail::SaveDouble(static_cast<double>(f), out);
    }
};

template <>
struct FieldTraits<std::string> {
    static std::string Name() { return "string"; }
    static bool Load(std::string& f, const JsonValue& v, LoadContext&, std::string& error) {
        if (!v.is_string()) return error = detail::Expected("a string", v), false;
        f = v.str();
        return true;
    }
    static void Save(const std::string& f, nlohmann::json& out) { detail::SaveString(f, out); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static constexpr bool kListed = requires { EnumNames<E>::names; };
    static std::string Name() {
        if constexpr (kListed)
            return std::string(EnumNames<E>::typeName);
        else
            return "enum";
    }
    static std::vector<std::string_view> Enumerators() {
        if constexpr (kListed)
            return {EnumNames<E>::names.begin(), EnumNames<E>::names.end()};
        else
            return {};
    }
    static bool Load(E& f, const JsonValue& v, LoadContext& ctx, std::string& error) {
        if constexpr (kListed) {
            const auto& names = EnumNames<E>::names;
            if (v.is_string()) {
                const std::string_view s = v.str();
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (names[i] == s) {
                        f = static_cast<E>(i);
                        return true;
                    }
                std::string all;
                for (auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
                error = std::string("'")
                            .append(s)
                            .append("' is not ")
                            .append(detail::WithArticle(Name()))
                            .append(" (one of ")
                            .append(all)
                            .append(")");
                return false;
            }
            if (v.is_number()) {
                U raw{};
                if (!FieldTraits<U>::Load(raw, v, ctx, error)) return false;
                if (static_cast<std::int64_t>(raw) < 0 ||
                    static_cast<std::uint64_t>(raw) >= names.size())
                    return error = detail::Describe(v) + " is not " + detail::WithArticle(Name()) +
                                   " value",
                           false;
                f = static_cast<E>(raw);
                return true;
            }
            return error = detail::Expected("an enumerator name", v), false;
        } else {
            U raw{};
            if (!FieldTraits<U>::Load(raw, v, ctx, error)) return false;
            f = static_cast<E>(raw);
            return true;
        }
    }
    // For a field listed with .AnyInteger(): names as above, and any number its underlying type
    // holds, kept as it is.
    static bool LoadAnyInteger(E& f, const JsonValue& v, LoadContext& ctx, std::string& error) {
        if (!v.is_number()) return Load(f, v, ctx, error);
        U raw{};
        if (!FieldTraits<U>::Load(raw, v, ctx, error)) return false;
        f = static_cast<E>(raw);
        return true;
    }
    static void Save(const E& f, nlohmann::json& out) {
        auto raw = static_cast<U>(f);
        if constexpr (kListed) {
            const auto& names = EnumNames<E>::names;
            if (static_cast<std::int64_t>(raw) >= 0 &&
                static_cast<std::uint64_t>(raw) < names.size()) {
                detail::SaveString(std::string(names[static_cast<std::size_t>(raw)]), out);
                return;
            }
        }
        detail::SaveInteger(raw, out);
    }
};

// ---------------------------------------------------------------- math values

template <>
struct FieldTraits<Vector2> {
    static std::string Name() { return "Vector2"; }
    static bool Load(Vector2& f, const JsonValue& v, LoadContext&, std::string& error);
    static void Save(const Vector2& f, nlohmann::json& out);
};
template <>
struct FieldTraits<Vector3> {
    static std::string Name() { return "Vector3"; }
    static bool Load(Vector3& f, const JsonValue& v, LoadContext&, std::string& error) {
        return detail::LoadVector3(f, v, error);
    }
    static void Save(const Vector3& f, nlohmann::json& out);
};
template <>
struct FieldTraits<Quaternion> {
    static std::string Name() { return "Quaternion"; }
    static bool Load(Quaternion& f, const JsonValue& v, LoadContext&, std::string& error) {
        return detail::LoadQuaternion(f, v, error);
    }
    // As Euler degrees [x, y, z].
    static void Save(const Quaternion& f, nlohmann::json& out);
};
template <>
struct FieldTraits<Color> {
    static std::string Name() { return "Color"; }
    static bool Load(Color& f, const JsonValue& v, LoadContext&, std::string& error) {
        return detail::LoadColor(f, v, error);
    }
    static void Save(const Color& f, nlohmann::json& out);
};
template <>
struct FieldTraits<MethodArg> {
    static std::string Name() { return "argument"; }
    static bool Load(MethodArg& f, const JsonValue& v, LoadContext&, std::string& error);
    static void Save(const MethodArg& f, nlohmann::json& out);
};

// ---------------------------------------------------------------- lists and records

// What a field that holds T's says of its enumerators and record: T's own (lists, optionals).
template <class T>
struct ElementTraits {
    static std::vector<std::string_view> Enumerators() {
        if constexpr (requires { FieldTraits<T>::Enumerators(); })
            return FieldTraits<T>::Enumerators();
        else
            return {};
    }
    static const TypeInfo* Record() {
        if constexpr (requires { FieldTraits<T>::Record(); })
            return FieldTraits<T>::Record();
        else
            return nullptr;
    }
};

template <class T>
struct FieldTraits<std::vector<T>> : ElementTraits<T> {
    static std::string Name() { return FieldTraits<T>::Name() + "[]"; }
    static bool Load(std::vector<T>& f, const JsonValue& v, LoadContext& ctx, std::string& error) {
        if (!v.is_array()) return error = detail::Expected("a list", v), false;
        // Elements are read in place: reference fix-ups keep the element's address, and the
        // list is not resized again before they run.
        f.clear();
        f.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            LoadContext::FieldScope scope(ctx,
                                          std::string("[").append(std::to_string(i)).append("]"));
            std::string elementError;
            bool ok;
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                ok = FieldTraits<bool>::Load(b, v[i], ctx, elementError);
                if (ok) f[i] = b;
            } else {
                ok = FieldTraits<T>::Load(f[i], v[i], ctx, elementError);
            }
            if (!ok) ctx.FieldError(elementError);
        }
        return true;
    }
    static void Save(const std::vector<T>& f, nlohmann::json& out) {
        detail::SaveEmptyList(out);
        for (std::size_t i = 0; i < f.size(); ++i) {
            nlohmann::json& e = detail::PushElement(out);
            if constexpr (std::is_same_v<T, bool>)
                FieldTraits<bool>::Save(bool(f[i]), e);
            else
                FieldTraits<T>::Save(f[i], e);
        }
    }
};

namespace detail {
// Loads a JSON object into a record through its type table; bad sub-fields are reported and
// keep their defaults.
bool LoadRecord(const TypeInfo& type, void* self, const JsonValue& v, LoadContext& ctx,
                std::string& error);
void SaveRecord(const TypeInfo& type, const void* self, nlohmann::json& out);
}  // namespace detail

template <class T>
struct FieldTraits<T, std::enable_if_t<detail::kIsRecord<T>>> {
    static std::string Name() { return T::StaticType().name; }
    static const TypeInfo* Record() { return &T::StaticType(); }
    static bool Load(T& f, const JsonValue& v, LoadContext& ctx, std::string& error) {
        return detail::LoadRecord(T::StaticType(), &f, v, ctx, error);
    }
    static void Save(const T& f, nlohmann::json& out) {
        detail::SaveRecord(T::StaticType(), &f, out);
    }
};

// ---------------------------------------------------------------- references

template <class T>
struct FieldTraits<
    Ref<T>, std::enable_if_t<std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>>> {
    static std::string Name() {
        if constexpr (std::is_same_v<T, GameObject>)
            return "GameObject";
        else
            return T::StaticType().name;
    }
    static bool Load(Ref<T>& f, const JsonValue& v, LoadContext& ctx, std::string& error) {
        if (v.is_null()) {
            f.Reset();
            return true;
        }
        if (v.is_string()) {
            const std::string_view path = v.str();
            if (path.empty()) {
                f.Reset();
                return true;
            }
            ctx.ResolvePathLater(std::string(path), detail::AssignRef(f));
            return true;
        }
        if (v.is_object() && CopySession::Current()) {
            auto it = v.find("$ref");
            if (it != v.end() && it->is_number_unsigned()) {
                ctx.ResolveTokenLater(it->get<std::uint32_t>(), detail::AssignRef(f));
                return true;
            }
        }
        return error = detail::Expected("an object path", v), false;
    }
    static void Save(const Ref<T>& f, nlohmann::json& out) {
        T* p = f.Get();
        if (!p) {
            detail::SaveNull(out);
            return;
        }
        if (CopySession* session = CopySession::Current()) {
            detail::SaveToken("$ref", session->Token(p), out);
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>)
            detail::SaveString(ObjectPath(*p), out);
        else
            detail::SaveString(ObjectPath(p->gameObject()), out);
    }
};

template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static std::string Name() {
        std::string kind = AssetKindName<A>();
        return kind == "asset" ? kind : kind + " asset";
    }
    static bool Load(std::shared_ptr<A>& f, const JsonValue& v, LoadContext& ctx,
                     std::string& error) {
        if (v.is_null()) {
            f.reset();
            return true;
        }
        std::shared_ptr<Asset> asset;
        std::string name;
        if (v.is_object() && v.contains("$asset") && CopySession::Current()) {
            const auto& token = v["$asset"];
            if (token.is_number_unsigned())
                asset = CopySession::Current()->AssetAt(token.get<std::uint32_t>());
            if (!asset) return error = "a copied asset went missing", false;
            name = asset->name;
        } else {
            if (!v.is_string()) return error = detail::Expected("an asset name", v), false;
            name = v.get<std::string>();
            asset = ctx.FindAsset(name, error);
            if (!asset) return false;
        }
        auto typed = std::dynamic_pointer_cast<A>(asset);
        if (!typed)
            return error = "asset '" + name + "' is not " + detail::WithArticle(AssetKindName<A>()),
                   false;
        f = std::move(typed);
        return true;
    }
    static void Save(const std::shared_ptr<A>& f, nlohmann::json& out) {
        if (!f)
            detail::SaveNull(out);
        else if (CopySession* session = CopySession::Current())
            detail::SaveToken("$asset", session->AssetToken(f), out);
        else
            detail::SaveString(f->name, out);
    }
};

// A value that may be absent: null in a scene file is no value ("string or null").
template <class T>
struct FieldTraits<std::optional<T>> : ElementTraits<T> {
    static std::string Name() { return FieldTraits<T>::Name() + " or null"; }
    static bool Load(std::optional<T>& f, const JsonValue& v, LoadContext& ctx,
                     std::string& error) {
        if (v.is_null()) {
            f.reset();
            return true;
        }
        // Read in place (a reference fix-up keeps the value's address); a value that does not
        // fit leaves the field as it was.
        const bool had = f.has_value();
        if (!had) f.emplace();
        if (FieldTraits<T>::Load(*f, v, ctx, error)) return true;
        if (!had) f.reset();
        return false;
    }
    static void Save(const std::optional<T>& f, nlohmann::json& out) {
        if (f)
            FieldTraits<T>::Save(*f, out);
        else
            detail::SaveNull(out);
    }
};

// A field that tells its owner when it is written (a collider's size: ColliderField, which says
// so with kTellsOwner): read and saved as the value it holds, and written back whole, so that
// the owner hears of a value read from a file as it does of one set by code.
template <class W>
    struct FieldTraits < W,
    std::enable_if_t < requires {
    requires W::kTellsOwner;
} >> : FieldTraits<typename W::value_type> {
    using Value = typename W::value_type;
    static bool Load(W & f, const JsonValue& v, LoadContext& ctx, std::string& error) {
        Value value = f.get();
        if (!FieldTraits<Value>::Load(value, v, ctx, error)) return false;
        f = value;
        return true;
    }
    static void Save(const W& f, nlohmann::json& out) {
        FieldTraits<Value>::Save(f.get(), out);
    }
};

template <>
struct FieldTraits<Template> {
    static std::string Name() { return "Template"; }
    static bool Load(Template& f, const JsonValue& v, LoadContext& ctx, std::string& error);
    static void Save(const Template& f, nlohmann::json& out);
};

}  // namespace engine

// Lists an enum's enumerator names in value order; at global scope.
#define TRIFORM_ENUM_NAMES(Enum, ...)                                              \
    template <>                                                                    \
    struct engine::EnumNames<Enum> {                                               \
        static constexpr std::string_view typeName = #Enum;                        \
        static constexpr auto names = ::engine::detail::EnumNameList(__VA_ARGS__); \
    }

// The same for an enum declared in a namespace; scene files and messages name it without the
// namespace. At global scope: TRIFORM_ENUM_NAMES_IN(game, Scenes, "SplashScreen", ...).
#define TRIFORM_ENUM_NAMES_IN(Namespace, Enum, ...)                                \
    template <>                                                                    \
    struct engine::EnumNames<Namespace::Enum> {                                    \
        static constexpr std::string_view typeName = #Enum;                        \
        static constexpr auto names = ::engine::detail::EnumNameList(__VA_ARGS__); \
    }

// The same with the name scene files and messages use given outright, for an enum nested in a
// class. At global scope: TRIFORM_ENUM_NAMES_AS(game::ObjectRotator::Axis, "Axis", "X", "Y", "Z").
#define TRIFORM_ENUM_NAMES_AS(Enum, Name, ...)                                     \
    template <>                                                                    \
    struct engine::EnumNames<Enum> {                                               \
        static constexpr std::string_view typeName = Name;                         \
        static constexpr auto names = ::engine::detail::EnumNameList(__VA_ARGS__); \
    }

namespace engine::detail {
template <class... S>
constexpr std::array<std::string_view, sizeof...(S)> EnumNameList(S... names) {
    return {std::string_view(names)...};
}
}  // namespace engine::detail

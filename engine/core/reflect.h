#pragma once
// Type tables. Every component class and every plain record lists, in one table at the bottom
// of its own source file, the fields a scene file may set (by their exact names) and the
// methods that may be called by name (timed calls, button bindings). The scene loader, the
// validator, timed calls, button bindings and `triform types` all read this one table.
//
//   // header
//   class Spinner : public engine::Component {
//       TRIFORM_COMPONENT(Spinner)
//       float speed = 90;
//       Vector3 axis = Vector3::Up();
//       float turned = 0;  // degrees so far, kept by Update
//       void Flip();
//   };
//   // source, at the bottom
//   TRIFORM_DEFINE_TYPE(Spinner, t) {
//       TRIFORM_FIELDS(t, Spinner, speed, axis).Help("degrees a second");
//       TRIFORM_STATE_FIELDS(t, Spinner, turned);
//       t.Method("Flip", &Spinner::Flip);
//   }
//
// TRIFORM_FIELDS names each field after its member. Where the name in scene files differs from
// the member, write the field out: `t.Field("fillAmount", &Image::fillAmount_)`. After a field,
// these describe it (for `triform types` and docs/scene-types.md):
//   .Help("one line")     what the field means to a scene author
//   .Default("text")      the default as the reference shows it (Markdown), where reading
//                         it from a default-constructed object would not tell the truth or
//                         depends on the build: .Default("the build's banner units")
//   .RunTime()            the code assigns it: run-time state, not scene data (what
//                         TRIFORM_STATE_FIELDS does for each of its members)
//   .AnyInteger()         an enumeration field that also stores numbers outside its
//                         enumerators, as they are (the code gives them their meaning)
// `.Help("field", "one line")` describes a field of the same table by name. A mistake in a
// table (help for a field it does not have, a name listed twice, AnyInteger on a field that is
// not an enumeration) is logged as an error when the class is registered.
//
// Field codecs (how a JSON value becomes a float, a reference, a record...) live with the scene
// layer; core only keeps them type-erased, so `.Field()` needs engine/scene/field_traits.h.
//
// A component class may also state what it needs of its object and scene, beside its fields:
//   t.Contract([](const Spinner& s, engine::ContractReport& report) {
//       if (s.axis == Vector3::Zero()) report.Add(s.gameObject(), "a spinner needs an axis");
//   });
// `triform validate` builds each scene and template (objects wake, nothing starts) and asks
// every component's class, and the classes it derives from, what is wrong.

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>
#include "engine/core/json_value.h"

namespace engine {

class Component;
class GameObject;
class LoadContext;  // defined by the scene layer
struct TypeInfo;

// What the contract checks of the classes find wrong with one file's objects. A line names the
// object it is about by its path ("Levels/Level 1/Tower: ..."). A check may also need a figure
// that another class states, maybe in another file (how many skins the player selection
// offers): it states or asks for it by name, and the validator answers the questions once
// every file is built.
class ContractReport {
  public:
    // "<path of object>: <what>".
    void Add(const GameObject& object, const std::string& what);

    // A figure this file states, for checks anywhere to compare against.
    void State(const std::string& figure, int value);
    // Asks for a figure: once every file is built, `check` gets its value (only if some file
    // stated it) and returns what is wrong, or an empty text.
    void Compare(const GameObject& object, std::string figure,
                 std::function<std::string(int value)> check);

    struct Question {
        std::string objectPath;
        std::string figure;
        std::function<std::string(int)> check;
    };
    const std::vector<std::string>& lines() const { return lines_; }
    const std::map<std::string, int>& figures() const { return figures_; }
    const std::vector<Question>& questions() const { return questions_; }

  private:
    std::vector<std::string> lines_;
    std::map<std::string, int> figures_;
    std::vector<Question> questions_;
};

// The one argument a method called by name may take.
struct MethodArg {
    enum class Kind { None, Bool, Int, Float, String };
    Kind kind = Kind::None;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string s;
    static const char* KindName(Kind k);
};

struct MethodInfo {
    std::string name;
    MethodArg::Kind arg = MethodArg::Kind::None;
    std::function<void(Component& self, const MethodArg&)> call;
};

// `self` is the object as a `Component*` for component classes (cast to void*), and the record
// itself for plain records; SelfOf<T>() undoes that.
struct FieldInfo {
    std::string name;
    // Reads a JSON value into the field; false with `error` set when the value does not fit.
    std::function<bool(void* self, const JsonValue& value, LoadContext& ctx, std::string& error)>
        load;
    // Writes the field back as JSON (round trips, the validator's defaults).
    std::function<void(const void* self, nlohmann::json& out)> save;
    // For the reference of scene types: the enumerator names of an enum field (or a list of
    // one).
    std::vector<std::string_view> enumerators;
    // What the field means, for scene authors; empty when the name says it all.
    std::string help;
    // The default in words (Markdown), where the table states it; otherwise the reference
    // reads it from a default-constructed object.
    std::string defaultText;
    // Assigned by the code while the game runs rather than set with the scene.
    bool runTime = false;
    // An enumeration field that stores any integer, not only its enumerators' values.
    bool anyInteger = false;

    // "float", "Level_Data[]", "Waypoint": for messages and the reference. Both are worked out
    // when asked, not while the table is built, so a class may refer to itself, or to a class
    // that refers back to it.
    std::string TypeName() const { return typeNameOf ? typeNameOf() : std::string(); }
    // The table of a record field (or of a list of records); nullptr for other fields.
    const TypeInfo* Record() const { return recordOf ? recordOf() : nullptr; }

    std::string (*typeNameOf)() = nullptr;
    const TypeInfo* (*recordOf)() = nullptr;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    // Components with a lower value start before others in the same frame (ties: creation
    // order). Most classes leave it at 0.
    int executionOrder = 0;
    // Whether the class (or a base below Component) has its own Update / LateUpdate; the frame
    // loops only visit classes that do. `cppType` tells a class with its own table from a
    // subclass that has none (which is always visited).
    bool hasUpdate = true;
    bool hasLateUpdate = true;
    const std::type_info* cppType = nullptr;
    // A small number of the component class's own, counted from 0 as tables are made: lets
    // component searches remember what they learnt of each class.
    int castIndex = -1;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<std::unique_ptr<Component>()> createComponent;  // components only
    std::function<void*()> createRecord;                          // records only
    std::function<void(void*)> destroyRecord;
    // Records only, optional: checks a record once its fields are read from a file and
    // returns what is wrong with it (empty when nothing is), for the loader to report.
    std::function<std::string(const void* self)> validate;
    // Components only, optional: the class's contract check (see ContractReport).
    std::function<void(const Component& self, ContractReport& report)> contract;
    // Mistakes found while the table was built; TypeRegistry::Add logs them.
    std::vector<std::string> tableErrors;

    // Walks the base classes as well.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    bool IsA(const TypeInfo& other) const;
    // Runs the contract checks of the base classes, then the class's own.
    void CheckContract(const Component& self, ContractReport& report) const;
};

// Component classes by name, for scene files. Registration is explicit (each library has a
// Register...Types() function) so static libraries never drop a class the linker did not see.
class TypeRegistry {
  public:
    static void Add(const TypeInfo& type);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
    template <class T>
    static void Add() {
        Add(T::StaticType());
    }
};

template <class T, class Enable = void>
struct FieldTraits;  // specialised by the scene layer

template <class T>
struct MethodArgOf {
    static constexpr MethodArg::Kind kind = MethodArg::Kind::None;
};
template <>
struct MethodArgOf<bool> {
    static constexpr MethodArg::Kind kind = MethodArg::Kind::Bool;
    static bool Get(const MethodArg& a) { return a.b; }
};
template <>
struct MethodArgOf<int> {
    static constexpr MethodArg::Kind kind = MethodArg::Kind::Int;
    static int Get(const MethodArg& a) { return a.i; }
};
template <>
struct MethodArgOf<float> {
    static constexpr MethodArg::Kind kind = MethodArg::Kind::Float;
    static float Get(const MethodArg& a) { return a.f; }
};
template <>
struct MethodArgOf<std::string> {
    static constexpr MethodArg::Kind kind = MethodArg::Kind::String;
    static const std::string& Get(const MethodArg& a) { return a.s; }
};

template <class T>
T* SelfOf(void* self) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(static_cast<Component*>(self));
    else
        return static_cast<T*>(self);
}
template <class T>
const T* SelfOf(const void* self) {
    return SelfOf<T>(const_cast<void*>(self));
}

template <class T>
class TypeBuilder {
  public:
    using Owner = T;
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& Field(std::string name, M T::*member) {
        if (const TypeInfo* owner = OwnerOf(name))
            Mistake("field '" + name + "' is listed twice" +
                    (owner == &info_ ? "" : " (" + owner->name + " has it already)"));
        FieldInfo f;
        f.name = std::move(name);
        f.typeNameOf = &FieldTraits<M>::Name;
        f.load = [member](void* self, const JsonValue& v, LoadContext& ctx, std::string& err) {
            return FieldTraits<M>::Load(SelfOf<T>(self)->*member, v, ctx, err);
        };
        f.save = [member](const void* self, nlohmann::json& out) {
            FieldTraits<M>::Save(SelfOf<T>(self)->*member, out);
        };
        if constexpr (requires { FieldTraits<M>::Enumerators(); })
            f.enumerators = FieldTraits<M>::Enumerators();
        if constexpr (requires { FieldTraits<M>::Record(); }) f.recordOf = &FieldTraits<M>::Record;
        anyIntegerLoad_ = nullptr;
        if constexpr (requires { &FieldTraits<M>::LoadAnyInteger; }) {
            anyIntegerLoad_ = [member](void* self, const JsonValue& v, LoadContext& ctx,
                                       std::string& err) {
                return FieldTraits<M>::LoadAnyInteger(SelfOf<T>(self)->*member, v, ctx, err);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // --- what the last field listed means (see the top of this file) ---
    TypeBuilder& Help(std::string text) {
        if (FieldInfo* f = Last("Help")) f->help = std::move(text);
        return *this;
    }
    TypeBuilder& Help(std::string_view fieldName, std::string text) {
        for (FieldInfo& f : info_.fields)
            if (f.name == fieldName) {
                f.help = std::move(text);
                return *this;
            }
        Mistake("Help for '" + std::string(fieldName) + "', which the table does not list");
        return *this;
    }
    TypeBuilder& Default(std::string text) {
        if (FieldInfo* f = Last("Default")) f->defaultText = std::move(text);
        return *this;
    }
    TypeBuilder& RunTime() {
        if (FieldInfo* f = Last("RunTime")) f->runTime = true;
        return *this;
    }
    TypeBuilder& AnyInteger() {
        FieldInfo* f = Last("AnyInteger");
        if (f && !anyIntegerLoad_) {
            Mistake("AnyInteger on '" + f->name + "', which is not an enumeration");
        } else if (f) {
            f->anyInteger = true;
            f->load = anyIntegerLoad_;
        }
        return *this;
    }

    TypeBuilder& Method(std::string name, void (T::*fn)()) {
        info_.methods.push_back(
            {std::move(name), MethodArg::Kind::None,
             [fn](Component& self, const MethodArg&) { (static_cast<T&>(self).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& Method(std::string name, void (T::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        info_.methods.push_back(
            {std::move(name), MethodArgOf<Plain>::kind, [fn](Component& self, const MethodArg& a) {
                 (static_cast<T&>(self).*fn)(MethodArgOf<Plain>::Get(a));
             }});
        return *this;
    }
    // Any other callable taking (T&) or (T&, const MethodArg&).
    TypeBuilder& MethodFn(std::string name, MethodArg::Kind arg,
                          std::function<void(T&, const MethodArg&)> fn) {
        info_.methods.push_back(
            {std::move(name), arg, [fn = std::move(fn)](Component& self, const MethodArg& a) {
                 fn(static_cast<T&>(self), a);
             }});
        return *this;
    }
    // A check of the whole record after loading (see TypeInfo::validate).
    TypeBuilder& Validate(std::function<std::string(const T&)> check) {
        info_.validate = [check = std::move(check)](const void* self) {
            return check(*SelfOf<T>(self));
        };
        return *this;
    }
    // What the class needs of its object and scene (see TypeInfo::contract).
    TypeBuilder& Contract(std::function<void(const T&, ContractReport&)> check) requires
        std::is_base_of_v<Component, T> {
        info_.contract = [check = std::move(check)](const Component& self, ContractReport& report) {
            check(static_cast<const T&>(self), report);
        };
        return *this;
    }
    TypeBuilder& ExecutionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

  private:
    // The table (this one or a base class's) that lists a field of that name already.
    const TypeInfo* OwnerOf(const std::string& fieldName) const {
        for (const TypeInfo* t = &info_; t; t = t->base)
            for (const FieldInfo& other : t->fields)
                if (other.name == fieldName) return t;
        return nullptr;
    }
    FieldInfo* Last(const char* what) {
        if (info_.fields.empty()) {
            Mistake(std::string(what) + "() before any field");
            return nullptr;
        }
        return &info_.fields.back();
    }
    void Mistake(std::string text) { info_.tableErrors.push_back(std::move(text)); }

    TypeInfo& info_;
    // How the last field reads any integer, when it is an enumeration.
    std::function<bool(void*, const JsonValue&, LoadContext&, std::string&)> anyIntegerLoad_;
};

namespace detail {
int NextCastIndex();

template <class T>
TypeInfo MakeTypeInfo(const char* name, const TypeInfo* base, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo info;
    info.name = name;
    info.base = base;
    if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponent = true;
        info.cppType = &typeid(T);
        info.castIndex = NextCastIndex();
        // &T::Update names Component's own (empty) method unless some class on the way down
        // overrides it; an override that cannot be named here counts as one.
        info.hasUpdate = !requires {
            { &T::Update } -> std::same_as<void (Component::*)()>;
        };
        info.hasLateUpdate = !requires {
            { &T::LateUpdate } -> std::same_as<void (Component::*)()>;
        };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.createComponent = [] { return std::unique_ptr<Component>(new T()); };
        if (base) info.executionOrder = base->executionOrder;
    } else {
        info.createRecord = []() -> void* { return new T(); };
        info.destroyRecord = [](void* p) { delete static_cast<T*>(p); };
    }
    TypeBuilder<T> builder(info);
    describe(builder);
    return info;
}
}  // namespace detail

}  // namespace engine

// In a component class body. Leaves the class at `public:`.
#define TRIFORM_COMPONENT(Class)                               \
  public:                                                      \
    static const ::engine::TypeInfo& StaticType();             \
    const ::engine::TypeInfo& Type() const override {          \
        return StaticType();                                   \
    }                                                          \
    static void DescribeType(::engine::TypeBuilder<Class>& t); \
                                                               \
  public:

// In a plain record's body (a struct that scene files fill in, such as Level_Data).
#define TRIFORM_RECORD(Class)                      \
    static const ::engine::TypeInfo& StaticType(); \
    static void DescribeType(::engine::TypeBuilder<Class>& t);

// At the bottom of the class's source file: TRIFORM_DEFINE_TYPE(Class, t) { TRIFORM_FIELDS(...); }
#define TRIFORM_DEFINE_TYPE(Class, builder) TRIFORM_DEFINE_TYPE_BASE(Class, void, builder)

// For a component deriving from another listed component: its fields and methods are found too.
#define TRIFORM_DEFINE_TYPE_BASE(Class, Base, builder)                                \
    const ::engine::TypeInfo& Class::StaticType() {                                   \
        static const ::engine::TypeInfo info = ::engine::detail::MakeTypeInfo<Class>( \
            #Class, ::engine::detail::BaseTypeOfName<Base>(), &Class::DescribeType);  \
        return info;                                                                  \
    }                                                                                 \
    void Class::DescribeType([[maybe_unused]] ::engine::TypeBuilder<Class>& builder)

// Fields named after their members, in the order given (any number of them):
//   TRIFORM_FIELDS(t, EnemyAgent, health, attackDistance, detectionRadius);
// It is one `t.Field(...)...` chain, so `.Help(...)` and the like may follow for the last one.
#define TRIFORM_FIELDS(builder, Class, ...) \
    builder TRIFORM_DETAIL_FOR_EACH(TRIFORM_DETAIL_FIELD, Class, __VA_ARGS__)
// The same for run-time state: fields the code assigns (each gets .RunTime()).
#define TRIFORM_STATE_FIELDS(builder, Class, ...) \
    builder TRIFORM_DETAIL_FOR_EACH(TRIFORM_DETAIL_STATE_FIELD, Class, __VA_ARGS__)

#define TRIFORM_DETAIL_FIELD(Class, member) .Field(#member, &Class::member)
#define TRIFORM_DETAIL_STATE_FIELD(Class, member) .Field(#member, &Class::member).RunTime()

// Applies macro(ctx, x) to every further argument; good for 256 of them.
#define TRIFORM_DETAIL_FOR_EACH(macro, ctx, ...) \
    __VA_OPT__(TRIFORM_DETAIL_EXPAND(TRIFORM_DETAIL_FOR_EACH_STEP(macro, ctx, __VA_ARGS__)))
#define TRIFORM_DETAIL_FOR_EACH_STEP(macro, ctx, first, ...) \
    macro(ctx, first)                                        \
        __VA_OPT__(TRIFORM_DETAIL_FOR_EACH_AGAIN TRIFORM_DETAIL_PARENS(macro, ctx, __VA_ARGS__))
#define TRIFORM_DETAIL_FOR_EACH_AGAIN() TRIFORM_DETAIL_FOR_EACH_STEP
#define TRIFORM_DETAIL_PARENS ()
#define TRIFORM_DETAIL_EXPAND(...) \
    TRIFORM_DETAIL_EXPAND4(        \
        TRIFORM_DETAIL_EXPAND4(TRIFORM_DETAIL_EXPAND4(TRIFORM_DETAIL_EXPAND4(__VA_ARGS__))))
#define TRIFORM_DETAIL_EXPAND4(...) \
    TRIFORM_DETAIL_EXPAND3(         \
        TRIFORM_DETAIL_EXPAND3(TRIFORM_DETAIL_EXPAND3(TRIFORM_DETAIL_EXPAND3(__VA_ARGS__))))
#define TRIFORM_DETAIL_EXPAND3(...) \
    TRIFORM_DETAIL_EXPAND2(         \
        TRIFORM_DETAIL_EXPAND2(TRIFORM_DETAIL_EXPAND2(TRIFORM_DETAIL_EXPAND2(__VA_ARGS__))))
#define TRIFORM_DETAIL_EXPAND2(...) \
    TRIFORM_DETAIL_EXPAND1(         \
        TRIFORM_DETAIL_EXPAND1(TRIFORM_DETAIL_EXPAND1(TRIFORM_DETAIL_EXPAND1(__VA_ARGS__))))
#define TRIFORM_DETAIL_EXPAND1(...) __VA_ARGS__

namespace engine::detail {
template <class B>
const TypeInfo* BaseTypeOfName() {
    if constexpr (std::is_void_v<B>)
        return nullptr;
    else
        return &B::StaticType();
}
}  // namespace engine::detail

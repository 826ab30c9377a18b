#pragma once
// Type tables. Every component class and every plain record lists, in one table next to its
// definition, the fields a scene file may set (by their exact names) and the methods that may be
// called by name (timed calls, button bindings). The scene loader, the validator, timed calls
// and button bindings all read this one table.
//
//   // header
//   class Spinner : public engine::Component {
//       TRIFORM_COMPONENT(Spinner)
//       float speed = 90;
//       void Flip();
//   };
//   // source
//   TRIFORM_DEFINE_TYPE(Spinner, t) {
//       t.Field("speed", &Spinner::speed).Method("Flip", &Spinner::Flip);
//   }
//
// Field codecs (how a JSON value becomes a float, a reference, a record...) live with the scene
// layer; core only keeps them type-erased, so `.Field()` needs engine/scene/field_traits.h.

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
class LoadContext;  // defined by the scene layer
struct TypeInfo;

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
    std::string typeName;  // for messages and the validator: "float", "Level_Data[]", ...
    // Reads a JSON value into the field; false with `error` set when the value does not fit.
    std::function<bool(void* self, const JsonValue& value, LoadContext& ctx, std::string& error)>
        load;
    // Writes the field back as JSON (round trips, the validator's defaults).
    std::function<void(const void* self, nlohmann::json& out)> save;
    // For the reference of scene types: the enumerator names of an enum field (or a list of
    // one), and the table of a record field (or a list of records).
    std::vector<std::string_view> enumerators;
    const TypeInfo* record = nullptr;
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
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<std::unique_ptr<Component>()> createComponent;  // components only
    std::function<void*()> createRecord;                          // records only
    std::function<void(void*)> destroyRecord;
    // Records only, optional: checks a record once its fields are read from a file and
    // returns what is wrong with it (empty when nothing is), for the loader to report.
    std::function<std::string(const void* self)> validate;

    // Walks the base classes as well.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    bool IsA(const TypeInfo& other) const;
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
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& Field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<M>::Name();
        f.load = [member](void* self, const JsonValue& v, LoadContext& ctx, std::string& err) {
            return FieldTraits<M>::Load(SelfOf<T>(self)->*member, v, ctx, err);
        };
        f.save = [member](const void* self, nlohmann::json& out) {
            FieldTraits<M>::Save(SelfOf<T>(self)->*member, out);
        };
        if constexpr (requires { FieldTraits<M>::Enumerators(); })
            f.enumerators = FieldTraits<M>::Enumerators();
        if constexpr (requires { FieldTraits<M>::Record(); }) f.record = FieldTraits<M>::Record();
        info_.fields.push_back(std::move(f));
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
    TypeBuilder& ExecutionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

  private:
    TypeInfo& info_;
};

namespace detail {
template <class T>
TypeInfo MakeTypeInfo(const char* name, const TypeInfo* base, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo info;
    info.name = name;
    info.base = base;
    if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponent = true;
        info.cppType = &typeid(T);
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
template <class T>
const TypeInfo* BaseTypeOf() {
    if constexpr (requires { T::StaticType(); })
        return &T::StaticType();
    else
        return nullptr;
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

// In the source file: TRIFORM_DEFINE_TYPE(Class, t) { t.Field(...)...; }
#define TRIFORM_DEFINE_TYPE(Class, builder) TRIFORM_DEFINE_TYPE_BASE(Class, void, builder)

// For a component deriving from another listed component: its fields and methods are found too.
#define TRIFORM_DEFINE_TYPE_BASE(Class, Base, builder)                                \
    const ::engine::TypeInfo& Class::StaticType() {                                   \
        static const ::engine::TypeInfo info = ::engine::detail::MakeTypeInfo<Class>( \
            #Class, ::engine::detail::BaseTypeOfName<Base>(), &Class::DescribeType);  \
        return info;                                                                  \
    }                                                                                 \
    void Class::DescribeType([[maybe_unused]] ::engine::TypeBuilder<Class>& builder)

namespace engine::detail {
template <class B>
const TypeInfo* BaseTypeOfName() {
    if constexpr (std::is_void_v<B>)
        return nullptr;
    else
        return &B::StaticType();
}
}  // namespace engine::detail

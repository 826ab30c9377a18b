#include "engine/core/reflect.h"

#include <algorithm>

namespace engine {

const char* MethodArg::KindName(Kind k) {
    switch (k) {
        case Kind::None:
            return "none";
        case Kind::Bool:
            return "bool";
        case Kind::Int:
            return "int";
        case Kind::Float:
            return "float";
        case Kind::String:
            return "string";
    }
    return "none";
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
    static std::map<std::string, const TypeInfo*, std::less<>> types;
    return types;
}
}  // namespace

void TypeRegistry::Add(const TypeInfo& type) {
    Types()[type.name] = &type;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, type] : Types()) out.push_back(type);
    return out;
}

}  // namespace engine

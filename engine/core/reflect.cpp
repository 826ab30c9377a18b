/*
 * Finds type tables by name, searches a table and its bases for fields and methods, and gathers
 * what contract checks report. Registering a type first logs its table's mistakes, then stores a
 * pointer to the table, so the table must outlive its use through the registry. The registry and
 * the set of reported tables are process-wide and take no lock.
 */
#include "engine/core/reflect.h"

#include <algorithm>
#include <set>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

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
    // The class's own table comes first, so its field wins over a base field of the same name.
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
    // Tables are compared by address, so two tables with equal names remain different types.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

void TypeInfo::CheckContract(const Component& self, ContractReport& report) const {
    if (base) base->CheckContract(self, report);
    if (contract) contract(self, report);
}

void ContractReport::Add(const GameObject& object, const std::string& what) {
    lines_.push_back(ObjectPath(object) + ": " + what);
}

void ContractReport::State(const std::string& figure, int value) {
    // Stating a figure again overwrites it: 3 and then 5 leaves 5.
    figures_[figure] = value;
}

void ContractReport::Compare(const GameObject& object, std::string figure,
                             std::function<std::string(int value)> check) {
    // The path becomes text now, so the question itself keeps no reference to the object; check is
    // only stored here.
    questions_.push_back({ObjectPath(object), std::move(figure), std::move(check)});
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
    static std::map<std::string, const TypeInfo*, std::less<>> types;
    return types;
}

// A table's mistakes are told once, when the class (or the first class whose fields hold the
// record) registers, rather than on every registration call.
void ReportTableErrors(const TypeInfo& type) {
    static std::set<const TypeInfo*> reported;
    // Marking the table before the recursion below ends cycles, such as a record whose field holds
    // a list of itself.
    if (!reported.insert(&type).second) return;
    for (const std::string& mistake : type.tableErrors)
        Log::Error("type table of " + type.name + ": " + mistake);
    if (type.base) ReportTableErrors(*type.base);
    for (const FieldInfo& f : type.fields)
        if (const TypeInfo* record = f.Record()) ReportTableErrors(*record);
}

}  // namespace

void TypeRegistry::Add(const TypeInfo& type) {
    ReportTableErrors(type);
    Types()[type.name] = &type;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& types = Types();
    // The map's std::less<> allows a search by string_view without building a std::string.
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    // Map order makes the list sorted by name.
    for (auto& [name, type] : Types()) out.push_back(type);
    return out;
}

namespace detail {
int NextCastIndex() {
    static int next = 0;
    return next++;
}
}  // namespace detail

}  // namespace engine

#include "app/type_reference.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/scene/asset.h"

namespace app {

namespace {

using engine::FieldInfo;
using engine::TypeInfo;

std::string Code(std::string_view text) {
    return "`" + std::string(text) + "`";
}

// GitHub's anchor for a "### `Name`" heading.
std::string Anchor(std::string_view name) {
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string BaseName(std::string typeName) {
    while (typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0)
        typeName.resize(typeName.size() - 2);
    return typeName;
}

struct Reference {
    std::vector<const TypeInfo*> components;
    std::map<std::string, const TypeInfo*> records;
    std::map<std::string, std::vector<std::string_view>> enums;

    void Gather(const TypeInfo& type) {
        for (const FieldInfo& f : type.fields) {
            if (!f.enumerators.empty()) enums[BaseName(f.typeName)] = f.enumerators;
            if (f.record && records.emplace(f.record->name, f.record).second) Gather(*f.record);
        }
    }

    // A field's type, with records linked to their own section.
    std::string TypeOf(const FieldInfo& f) const {
        const std::string base = BaseName(f.typeName);
        const std::string rest = f.typeName.substr(base.size());
        if (f.record || enums.count(base))
            return "[" + Code(base) + "](#" + Anchor(base) + ")" + rest;
        return Code(f.typeName);
    }

    // The class's own fields and methods after those of its base classes.
    void Fields(std::ostringstream& out, const TypeInfo& type, const char* heading) const {
        std::vector<const TypeInfo*> chain;
        for (const TypeInfo* t = &type; t; t = t->base) chain.insert(chain.begin(), t);
        bool table = false;
        for (const TypeInfo* t : chain)
            for (const FieldInfo& f : t->fields) {
                if (!table) out << "| " << heading << " | type |\n|---|---|\n";
                table = true;
                out << "| " << Code(f.name) << " | " << TypeOf(f) << " |\n";
            }
        if (table) out << "\n";
        bool methods = false;
        for (const TypeInfo* t : chain)
            for (const auto& m : t->methods) {
                out << (methods ? ", " : "Methods a button binding or a timed call can name: ")
                    << "`" << m.name << "(";
                if (m.arg != engine::MethodArg::Kind::None)
                    out << engine::MethodArg::KindName(m.arg);
                out << ")`";
                methods = true;
            }
        if (methods) out << ".\n\n";
        if (!table && !methods) out << "No fields.\n\n";
        if (type.executionOrder != 0)
            out << "Starts by execution order " << type.executionOrder << " (0 is the usual).\n\n";
    }
};

}  // namespace

std::string TypeReferenceMarkdown() {
    Reference ref;
    for (const TypeInfo* type : engine::TypeRegistry::All()) {
        if (type->isComponent && type->createComponent)
            ref.components.push_back(type);
        else if (!type->isComponent)
            ref.records.emplace(type->name, type);
        ref.Gather(*type);
    }
    const auto kinds = engine::AssetDatabase::Kinds();
    for (const auto& [kind, fields] : kinds)
        if (fields) ref.Gather(*fields);
    std::sort(ref.components.begin(), ref.components.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });

    std::ostringstream out;
    out << "# Scene types\n\n"
           "Everything a scene, template or asset file can name: the component classes with "
           "their\nfields, the records those fields hold, the asset kinds with their keys, and "
           "the\nenumerations. How each type is written is in [scene-format.md](scene-format.md)."
           "\n\nThis page is the output of `triform types`; a test keeps the two the same.\n\n";
    out << "## Components\n\n";
    for (const TypeInfo* type : ref.components) {
        out << "### " << Code(type->name) << "\n\n";
        ref.Fields(out, *type, "field");
    }
    out << "## Records\n\nValues of fields, written as JSON objects of their own fields.\n\n";
    for (const auto& [name, type] : ref.records) {
        out << "### " << Code(name) << "\n\n";
        ref.Fields(out, *type, "field");
    }
    out << "## Asset kinds\n\nAn asset file's `\"kind\"` and its other keys.\n\n";
    for (const auto& [kind, fields] : kinds) {
        out << "### " << Code(kind) << "\n\n";
        if (fields)
            ref.Fields(out, *fields, "key");
        else
            out << "Its keys are read by the kind's own loader.\n\n";
    }
    out << "## Enumerations\n\nWritten by name, or by value: the first name is 0, the next 1, "
           "and so on.\n\n";
    for (const auto& [name, names] : ref.enums) {
        out << "### " << Code(name) << "\n\n";
        for (std::size_t i = 0; i < names.size(); ++i)
            out << (i ? ", " : "") << Code(names[i]) << " (" << i << ")";
        out << "\n\n";
    }
    std::string text = out.str();
    while (text.size() > 1 && text.back() == '\n' && text[text.size() - 2] == '\n') text.pop_back();
    return text;
}

}  // namespace app

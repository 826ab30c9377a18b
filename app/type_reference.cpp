/*
 * Renders the registered types as one Markdown page. TypeReferenceMarkdown first gathers
 * components, records and enumerations into a Reference, then prints a section for each, with
 * Reference::Fields writing the tables and Specimen supplying defaults from a freshly made object.
 * Gathering has to finish before the first table is printed, because TypeOf links an enumeration
 * only once it is in the map. The types have to be registered beforehand, and the Reference owns
 * none of them.
 */
#include "app/type_reference.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/scene/asset.h"

namespace app {

namespace {

using engine::FieldInfo;
using engine::TypeInfo;

// Inside a table a bar would end the cell, even within backticks.
std::string Cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The backslash goes in front and the next statement adds the bar itself; a line break,
        // which would end the table row, becomes a space. So "a|b" gives "a\|b".
        if (c == '|') out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

std::string Code(std::string_view text) {
    return std::string("`").append(text).append("`");
}

// GitHub's anchor for a "### `Name`" heading.
std::string Anchor(std::string_view name) {
    // Has to yield what the page's own headings get, or the links from TypeOf lead nowhere:
    // "Wave_Data" gives "wave_data", and a dot or a space is dropped. The casts are needed because
    // isalnum and tolower are undefined for negative char values.
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips "[]" as often as it occurs at the end, then " or null": "Item or null[]" becomes "Item or
// null", then "Item". The strict size test leaves a name that is nothing but a suffix as it is.
std::string BaseName(std::string typeName) {
    for (std::string_view suffix : {"[]", " or null"})
        while (typeName.size() > suffix.size() &&
               typeName.compare(typeName.size() - suffix.size(), suffix.size(), suffix) == 0)
            typeName.resize(typeName.size() - suffix.size());
    return typeName;
}

// A value as a scene file would write it: 1 rather than 1.0, a space after each comma.
std::string JsonText(const nlohmann::json& v) {
    // 2.0 comes out as "2", while 2.5 falls through to dump(). The 1e15 bound keeps the value well
    // within long long and within the whole numbers a double holds exactly; larger ones keep
    // dump()'s form.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
    }
    if (v.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + JsonText(v[i]);
        return out + "]";
    }
    if (v.is_object()) {
        std::string out = "{";
        bool first = true;
        // Plain json keeps its keys sorted, so members appear by name and not in the order they
        // were saved. Dumping the key as a JSON string adds its quotes and escapes.
        for (auto it = v.begin(); it != v.end(); ++it, first = false)
            out +=
                (first ? "" : ", ") + nlohmann::json(it.key()).dump() + ": " + JsonText(it.value());
        return out + "}";
    }
    return v.dump();
}

// A default-constructed object of a class, to read its fields' defaults from.
class Specimen {
  public:
    // A class with neither factory leaves self_ null, and DefaultOf then gives an empty default
    // unless the table has a text.
    explicit Specimen(const TypeInfo& type) : type_(type) {
        if (type.createComponent) {
            component_ = type.createComponent();
            // Fields are saved from the address of the Component part, so the cast comes before
            // the pointer loses its type. component_ keeps the ownership.
            self_ = static_cast<engine::Component*>(component_.get());
        } else if (type.createRecord) {
            self_ = type.createRecord();
        }
    }
    ~Specimen() {
        // Only a record is destroyed by hand, through the type's own function, since self_ has no
        // type to delete by; a component goes with its unique_ptr.
        if (!component_ && self_ && type_.destroyRecord) type_.destroyRecord(self_);
    }
    Specimen(const Specimen&) = delete;
    Specimen& operator=(const Specimen&) = delete;

    // The default as the reference shows it: what the table says, or the value the object
    // holds as code.
    std::string DefaultOf(const FieldInfo& f) const {
        // The table's own text wins and is returned without backticks, so it can be prose.
        if (!f.defaultText.empty()) return f.defaultText;
        // A single record's defaults are those of its own section.
        if (!self_ || (f.Record() && f.TypeName() == f.Record()->name)) return {};
        nlohmann::json out;
        f.save(self_, out);
        std::string text = JsonText(out);
        // Counts the dots but not the backticks: a text of 60 characters is cut to 45 plus "...",
        // 48 in all.
        constexpr std::size_t kMax = 48;
        if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
        return Code(text);
    }

  private:
    const TypeInfo& type_;
    std::unique_ptr<engine::Component> component_;
    void* self_ = nullptr;
};

// The maps are keyed by name, so their sections print in alphabetical order. The pointers and the
// enumerators' string_views refer to the type tables, which have to outlive this object.
struct Reference {
    std::vector<const TypeInfo*> components;
    std::map<std::string, const TypeInfo*> records;
    std::map<std::string, std::vector<std::string_view>> enums;

    void Gather(const TypeInfo& type) {
        for (const FieldInfo& f : type.fields) {
            // Filed under the bare name, so a field of "Mode" and one of "Mode[]" share one entry,
            // the one TypeOf looks up.
            if (!f.enumerators.empty()) enums[BaseName(f.TypeName())] = f.enumerators;
            const TypeInfo* record = f.Record();
            // Goes into a record only when it is newly added, which ends the recursion for records
            // that contain themselves or each other.
            if (record && records.emplace(record->name, record).second) Gather(*record);
        }
    }

    // A field's type, with records and enumerations linked to their own section.
    std::string TypeOf(const FieldInfo& f) const {
        const std::string typeName = f.TypeName();
        const std::string base = BaseName(typeName);
        // Suffixes come off the end alone, so the rest starts where the base stops: "Item[]"
        // splits into "Item", which is linked, and "[]", which follows the link.
        const std::string rest = typeName.substr(base.size());
        std::string out = Code(typeName);
        if (f.Record() || enums.count(base))
            out = std::string("[")
                      .append(Code(base))
                      .append("](#")
                      .append(Anchor(base))
                      .append(")")
                      .append(rest);
        if (f.anyInteger) out += " or any integer";
        return out;
    }

    // The class's own fields and methods after those of its base classes: scene data first,
    // then the run-time state the code keeps in fields.
    void Fields(std::ostringstream& out, const TypeInfo& type, const char* heading) const {
        std::vector<const TypeInfo*> chain;
        // Inserting at the front turns the walk from derived to base into base-first order.
        for (const TypeInfo* t = &type; t; t = t->base) chain.insert(chain.begin(), t);
        // Made from the most derived type, so an inherited field shows the default this class's
        // constructor leaves in it, not the base's.
        const Specimen specimen(type);
        bool data = false, state = false;
        for (const TypeInfo* t : chain)
            for (const FieldInfo& f : t->fields) {
                if (f.runTime) continue;
                // The table head waits for the first row, so a class without scene data gets no
                // empty table.
                if (!data)
                    out << "| " << heading << " | type | default | meaning |\n|---|---|---|---|\n";
                data = true;
                const std::string def = specimen.DefaultOf(f);
                out << "| " << Code(f.name) << " | " << TypeOf(f) << " | " << Cell(def) << " | "
                    << Cell(f.help) << " |\n";
            }
        if (data) out << "\n";
        for (const TypeInfo* t : chain)
            for (const FieldInfo& f : t->fields) {
                // The second pass takes just the fields the first one skipped, and has no default
                // column because files do not set them.
                if (!f.runTime) continue;
                if (!state)
                    out << "Run-time state: the code assigns these while the game runs, and a "
                           "scene file\nleaves them out.\n\n| "
                        << heading << " | type | meaning |\n|---|---|---|\n";
                state = true;
                out << "| " << Code(f.name) << " | " << TypeOf(f) << " | " << Cell(f.help)
                    << " |\n";
            }
        if (state) out << "\n";
        bool methods = false;
        for (const TypeInfo* t : chain)
            for (const auto& m : t->methods) {
                // The flag picks the lead-in for the first method and a comma for later ones,
                // across the whole base chain.
                out << (methods ? ", " : "Methods a button binding or a timed call can name: ")
                    << "`" << m.name << "(";
                if (m.arg != engine::MethodArg::Kind::None)
                    out << engine::MethodArg::KindName(m.arg);
                out << ")`";
                methods = true;
            }
        if (methods) out << ".\n\n";
        if (!data && !state && !methods) out << "No fields.\n\n";
        if (type.executionOrder != 0)
            out << "Starts by execution order " << type.executionOrder << " (0 is the usual).\n\n";
    }
};

}  // namespace

std::string TypeReferenceMarkdown() {
    Reference ref;
    for (const TypeInfo* type : engine::TypeRegistry::All()) {
        // A component class that cannot be created gets no section of its own; its fields appear
        // in the tables of the classes derived from it.
        if (type->isComponent && type->createComponent)
            ref.components.push_back(type);
        else if (!type->isComponent)
            ref.records.emplace(type->name, type);
        // Called for records too, even if just added above: Gather does not enter a record already
        // in the map, so its nested types would be missed. A second visit adds the same entries
        // again and changes nothing.
        ref.Gather(*type);
    }
    const auto kinds = engine::AssetDatabase::Kinds();
    // Records and enumerations used only by asset keys are found here. A kind without a field
    // table has nothing to gather.
    for (const auto& [kind, fields] : kinds)
        if (fields) ref.Gather(*fields);
    // Makes the page independent of the order in which types were registered.
    std::sort(ref.components.begin(), ref.components.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });

    std::ostringstream out;
    out << "# Scene types\n\n"
           "Everything a scene, template or asset file can name: the component classes with "
           "their\nfields, the records those fields hold, the asset kinds with their keys, and "
           "the\nenumerations. How each type is written is in [scene-format.md](scene-format.md)."
           " A field's\ndefault is what it holds when the file leaves it out.\n\nThis page is the "
           "output of `triform types`; a test keeps the two the same.\n\n";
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
        // The index is the value: three names print as 0, 1 and 2.
        for (std::size_t i = 0; i < names.size(); ++i)
            out << (i ? ", " : "") << Code(names[i]) << " (" << i << ")";
        out << "\n\n";
    }
    // Sections end with a blank line; trimming leaves a single line break at the end of the page.
    std::string text = out.str();
    while (text.size() > 1 && text.back() == '\n' && text[text.size() - 2] == '\n') text.pop_back();
    return text;
}

}  // namespace app

/*
 * Reads JSON values into component, asset and record fields, writes them back, and keeps the state
 * a load or a copy needs meanwhile. A loader sets the object and owner on a LoadContext, codecs
 * narrow the position with nested field scopes, and every error message takes its prefix from that
 * state. References to objects are only recorded during reading; ResolveAll sets them in a second
 * pass, writing straight into the fields, which therefore must not move in between. While a
 * CopySession is alive, references and assets travel as indexes into its lists instead of as paths
 * and names. The fixed-size math codecs check the whole value before they touch their target, so a
 * refused value leaves it unchanged.
 */
#include "engine/scene/field_traits.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

// ---------------------------------------------------------------- LoadContext

LoadContext::LoadContext(std::string file) : ownFile_(std::move(file)) {}

// Points file_ at the caller's string; ownFile_ stays empty and nothing is copied.
LoadContext::LoadContext(BorrowedName, const std::string& file) : file_(&file) {}

LoadContext::~LoadContext() = default;

// Call this only while no FieldScope is open. A scope restores the path by length, so one that
// began at length 5 would stretch the cleared path back to 5 with null characters.
void LoadContext::SetOwner(std::string_view typeName, const Object* holder) {
    owner_.assign(typeName);
    holder_ = holder;
    fieldPath_.clear();
}

// Remembers the path length before adding the segment. A dot goes between names but not before an
// index: "items", then "[2]", then "speed" gives "items[2].speed".
LoadContext::FieldScope::FieldScope(LoadContext& ctx, std::string_view segment)
    : ctx_(ctx), size_(ctx.fieldPath_.size()) {
    if (!ctx.fieldPath_.empty() && !segment.empty() && segment.front() != '[')
        ctx.fieldPath_ += '.';
    ctx.fieldPath_ += segment;
}

// Cuts off this segment and whatever was added after it, so scopes must end in the reverse order
// of their creation, as local variables do.
LoadContext::FieldScope::~FieldScope() {
    ctx_.fieldPath_.resize(size_);
}

// Gives for example "Main.json: Root/Child: field 'size' on Text: ". Without an open field scope
// it is just the object prefix, and the owner is left out as well.
std::string LoadContext::FieldPrefix() const {
    std::string out = ObjectPrefix();
    if (!fieldPath_.empty()) {
        out += "field '" + fieldPath_ + "'";
        if (!owner_.empty()) out += " on " + owner_;
        out += ": ";
    }
    return out;
}

// The count goes up even when nothing is logged, so errorCount() still tells a quiet load that
// failed from one that went well.
void LoadContext::LogError(const std::string& text, bool evenWhenQuiet) {
    ++errors_;
    if (!quiet_ || evenWhenQuiet) Log::Error(text);
}

std::string LoadContext::ObjectPrefix() const {
    std::string out = *file_ + ": ";
    if (!objectPath_.empty()) out += objectPath_ + ": ";
    return out;
}

void LoadContext::Error(std::string_view message) {
    LogError(ObjectPrefix() + std::string(message));
}

void LoadContext::LimitError(std::string_view message) {
    LogError(ObjectPrefix() + std::string(message), /*evenWhenQuiet=*/true);
}

void LoadContext::FieldError(std::string_view message) {
    LogError(FieldPrefix() + std::string(message));
}

// The message prefix is built now because the object, owner and field path will have moved on by
// the time ResolveAll runs. The separate held flag is needed because an empty weak_ptr also counts
// as expired: without it, a fix-up read for no scene object would be skipped as if its object had
// been destroyed.
LoadContext::Fixup LoadContext::NewFixup() {
    Fixup f;
    f.where = FieldPrefix();
    if (holder_) {
        f.held = true;
        f.holder = holder_->LivenessToken();
    }
    return f;
}

void LoadContext::ResolvePathLater(std::string path, Assign assign) {
    Fixup f = NewFixup();
    f.path = std::move(path);
    f.assign = std::move(assign);
    fixups_.push_back(std::move(f));
}

void LoadContext::ResolveTokenLater(std::uint32_t token, Assign assign) {
    Fixup f = NewFixup();
    f.byToken = true;
    f.token = token;
    f.assign = std::move(assign);
    fixups_.push_back(std::move(f));
}

// The database belongs to the running engine, so the check comes before Get() and turns a load
// without an engine into an ordinary error.
std::shared_ptr<Asset> LoadContext::FindAsset(const std::string& name, std::string& error) {
    if (!Engine::Current()) {
        error = "no engine is running to load asset '" + name + "'";
        return nullptr;
    }
    return AssetDatabase::Get().TryLoad(name, error);
}

Template LoadContext::FindTemplate(const std::string& name, std::string& error) {
    if (!Engine::Current()) {
        error = "no engine is running to load template '" + name + "'";
        return {};
    }
    return AssetDatabase::Get().TryLoadTemplate(name, error);
}

void LoadContext::ResolveAll(Resolver& resolver) {
    // A fix-up never records another, but take the list first all the same.
    auto fixups = std::move(fixups_);
    // A moved-from vector has no guaranteed content; clearing it makes sure that pendingFixups()
    // is 0 and that no fix-up runs twice.
    fixups_.clear();
    for (auto& f : fixups) {
        // The field went with its object: there is nothing left to set.
        if (f.held && f.holder.expired()) continue;
        // The two kinds of reference treat a missing target differently. An unknown path is an
        // error and the field keeps its value, while an unknown token is passed on as nullptr,
        // which the assign function from AssignRef takes as an empty reference.
        Object* target = f.byToken ? resolver.FindToken(f.token) : resolver.FindPath(f.path);
        if (!target && !f.byToken) {
            LogError(f.where + "no object '" + f.path + "' in " + *file_);
            continue;
        }
        std::string error;
        if (!f.assign(target, error)) LogError(f.where + error);
    }
}

// ---------------------------------------------------------------- CopySession

namespace {
// The innermost live session. It is a plain global, shared by all threads, so copying has to stay
// on one thread.
CopySession* g_copySession = nullptr;
}

// Sessions nest: the new one hides the previous one until it is destroyed, so they must be
// destroyed in reverse order.
CopySession::CopySession() : previous_(g_copySession) {
    g_copySession = this;
}

CopySession::~CopySession() {
    g_copySession = previous_;
}

CopySession* CopySession::Current() {
    return g_copySession;
}

// The token is the target's index in targets_, so saving the same object twice gives the same
// token. The liveness token is stored beside the pointer so that Alive() can answer without
// touching an object that may be gone.
std::uint32_t CopySession::Token(Object* target) {
    for (std::size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].first == target) return static_cast<std::uint32_t>(i);
    targets_.emplace_back(target, target ? target->LivenessToken() : nullptr);
    return static_cast<std::uint32_t>(targets_.size() - 1);
}

// Compares by pointer, not by name, so two assets with the same name get separate tokens. The list
// shares ownership, which keeps each asset alive until the session ends.
std::uint32_t CopySession::AssetToken(std::shared_ptr<Asset> asset) {
    for (std::size_t i = 0; i < assets_.size(); ++i)
        if (assets_[i] == asset) return static_cast<std::uint32_t>(i);
    assets_.push_back(std::move(asset));
    return static_cast<std::uint32_t>(assets_.size() - 1);
}

// Also false for a token this session never gave out and for a null target, whose weak_ptr is
// empty.
bool CopySession::Alive(std::uint32_t token) const {
    return token < targets_.size() && !targets_[token].second.expired();
}

// ---------------------------------------------------------------- helpers

namespace detail {

std::string Describe(const JsonValue& value) {
    constexpr std::size_t kMax = 40;
    std::string s = value.dump(kMax);
    if (s.size() > kMax) {
        // Cut before a character, not inside one, so the message stays valid UTF-8.
        std::size_t cut = kMax - 3;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        // At most 37 bytes and three dots, so the result never exceeds kMax. If a three-byte
        // character covers bytes 36 to 38, the cut moves from 37 back to 36 and the whole
        // character is dropped.
        s = s.substr(0, cut) + "...";
    }
    return s;
}

std::string Expected(std::string_view what, const JsonValue& got) {
    return "expected " + std::string(what) + ", got " + Describe(got);
}

std::string OutOfFloatRange(const JsonValue& got) {
    return "number " + Describe(got) + " is out of range for a float";
}

// Widening 0.1f directly gives 0.10000000149..., which would end up in the file. Going through the
// shortest text "0.1" gives the double 0.1 instead, which still converts back to the same float.
// Infinities and NaN have no such form and pass through.
double ShortFloat(float v) {
    if (!std::isfinite(v)) return v;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

void SaveNull(nlohmann::json& out) {
    out = nullptr;
}
void SaveBool(bool value, nlohmann::json& out) {
    out = value;
}
void SaveSigned(std::int64_t value, nlohmann::json& out) {
    out = value;
}
void SaveUnsigned(std::uint64_t value, nlohmann::json& out) {
    out = value;
}
void SaveDouble(double value, nlohmann::json& out) {
    out = value;
}
void SaveString(std::string value, nlohmann::json& out) {
    out = std::move(value);
}
void SaveEmptyList(nlohmann::json& out) {
    out = nlohmann::json::array();
}
nlohmann::json& PushElement(nlohmann::json& list) {
    // The reference is good only until the next element is pushed, since the list may then move
    // its storage.
    return list.emplace_back();
}
void SaveToken(const char* key, std::uint32_t token, nlohmann::json& out) {
    // The nested braces make a list with one key and value pair, which the JSON library turns into
    // an object such as {"$ref": 3}.
    out = nlohmann::json{{key, token}};
}

namespace {
// Reads a list of minCount to maxCount numbers into out, which needs room for maxCount. Entries
// beyond the list's length keep what the caller put there; LoadColor relies on this for its
// default alpha.
bool Numbers(const JsonValue& v, std::size_t minCount, std::size_t maxCount, float* out,
             std::string_view what, std::string& error) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
        error = Expected(what, v);
        return false;
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
            error = Expected(what, v);
            return false;
        }
        if (!FitsFloat(v[i].get<double>())) {
            error = OutOfFloatRange(v[i]);
            return false;
        }
    }
    // Written only after every element has passed, so a bad third number does not leave the first
    // two changed.
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = static_cast<float>(v[i].get<double>());
    return true;
}

// {"x":1,"y":2,...}: exactly the listed keys, each a number. A key left out is an error rather
// than a silent 0 (or, for a quaternion, a rotation nobody meant).
bool NamedNumbers(const JsonValue& v, const char* const* keys, std::size_t count, float* out,
                  std::string_view what, std::string& error) {
    // Room for four components: count must not be larger than that.
    float tmp[4];
    bool seen[4] = {false, false, false, false};
    for (auto it = v.begin(); it != v.end(); ++it) {
        std::size_t k = 0;
        while (k < count && it.key() != keys[k]) ++k;
        // k reaches count when the key matches none of the listed ones, so a misspelt key is
        // refused rather than ignored.
        if (k == count || !it->is_number()) {
            error = Expected(what, v);
            return false;
        }
        if (!FitsFloat(it->get<double>())) {
            error = OutOfFloatRange(*it);
            return false;
        }
        tmp[k] = static_cast<float>(it->get<double>());
        seen[k] = true;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!seen[i]) {
            error = Expected(what, v);
            return false;
        }
    for (std::size_t i = 0; i < count; ++i) out[i] = tmp[i];
    return true;
}

// The digit's value from 0 to 15, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool LoadVector3(Vector3& out, const JsonValue& v, std::string& error) {
    float f[3] = {out.x, out.y, out.z};
    static const char* const keys[] = {"x", "y", "z"};
    bool ok = v.is_object() ? NamedNumbers(v, keys, 3, f, "[x, y, z]", error)
                            : Numbers(v, 3, 3, f, "[x, y, z]", error);
    if (ok) out = {f[0], f[1], f[2]};
    return ok;
}

bool LoadQuaternion(Quaternion& out, const JsonValue& v, std::string& error) {
    if (v.is_object()) {
        float f[4] = {0, 0, 0, 1};
        static const char* const keys[] = {"x", "y", "z", "w"};
        // The starting values in f never show through, because NamedNumbers insists on all four
        // keys.
        if (!NamedNumbers(v, keys, 4, f, "Euler degrees [x, y, z] or {x, y, z, w}", error))
            return false;
        // The length in double: the squares of big components would overflow a float.
        double length = 0;
        for (float c : f) length += double(c) * double(c);
        length = std::sqrt(length);
        // Also keeps the division below away from a length near zero. Any other length is accepted
        // and scaled to 1: y 3 and w 4 have length 5 and become 0.6 and 0.8.
        if (length < 1e-6) {
            error = "a rotation {x, y, z, w} cannot be all zeros";
            return false;
        }
        out = Quaternion{float(f[0] / length), float(f[1] / length), float(f[2] / length),
                         float(f[3] / length)};
        return true;
    }
    // A list is always three angles; four numbers are refused, so a quaternion has to name its
    // components.
    float e[3];
    if (!Numbers(v, 3, 3, e, "Euler degrees [x, y, z] or {x, y, z, w}", error)) return false;
    out = Quaternion::Euler(e[0], e[1], e[2]);
    return true;
}

bool LoadColor(Color& out, const JsonValue& v, std::string& error) {
    if (v.is_string()) {
        const std::string_view s = v.str();
        // One '#' with six digits, or with eight when alpha is given.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            // Each step reads the two digits after position i into component i / 2. For "#ff8000",
            // i = 2 reads "80", which is 128, and sets green to 128 / 255, about 0.502. Alpha
            // stays 1 when only six digits are given.
            for (std::size_t i = 0; i + 1 < s.size() && ok; i += 2) {
                int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                c[i / 2] = float(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {c[0], c[1], c[2], c[3]};
                return true;
            }
        }
        error = Expected("a colour [r, g, b, a] or \"#rrggbb\"", v);
        return false;
    }
    // Three numbers leave alpha at 1. The components are taken as written, with no clamping to
    // 0..1.
    float c[4] = {1, 1, 1, 1};
    if (!Numbers(v, 3, 4, c, "a colour [r, g, b, a] or \"#rrggbb\"", error)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Returns false only when the value is not an object at all. Mistakes inside it go to the context
// one by one and the result is still true, so one bad field does not cost the record its good
// ones.
bool LoadRecord(const TypeInfo& type, void* self, const JsonValue& v, LoadContext& ctx,
                std::string& error) {
    if (!v.is_object()) {
        error = Expected("an object of " + type.name + " fields", v);
        return false;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* field = type.FindField(it.key());
        if (!field) {
            ctx.FieldError("unknown field '" + std::string(it.key()) + "' on " + type.name);
            continue;
        }
        // Opened after the unknown-key check, so that message names the record while the errors
        // below name the field itself. It closes at the end of each turn, before the next key.
        LoadContext::FieldScope scope(ctx, it.key());
        std::string fieldError;
        if (!field->load(self, *it, ctx, fieldError)) ctx.FieldError(fieldError);
    }
    // Runs after all keys are read, since a check may compare several fields; those that failed to
    // load still hold their earlier values. A problem is reported but the record is kept.
    if (type.validate)
        if (std::string problem = type.validate(self); !problem.empty()) ctx.FieldError(problem);
    return true;
}

void SaveRecord(const TypeInfo& type, const void* self, nlohmann::json& out) {
    out = nlohmann::json::object();
    // Base class fields first, as a reader expects them.
    std::vector<const TypeInfo*> chain;
    // Collects from the derived type up to its root base; the loop below walks the list backwards.
    // If a derived type repeats a field name, its value is written last and wins.
    for (const TypeInfo* t = &type; t; t = t->base) chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->fields) f.save(self, out[f.name]);
}

}  // namespace detail

// ---------------------------------------------------------------- codecs

bool FieldTraits<Vector2>::Load(Vector2& f, const JsonValue& v, LoadContext&, std::string& error) {
    float c[2] = {f.x, f.y};
    static const char* const keys[] = {"x", "y"};
    bool ok = v.is_object() ? detail::NamedNumbers(v, keys, 2, c, "[x, y]", error)
                            : detail::Numbers(v, 2, 2, c, "[x, y]", error);
    if (ok) f = {c[0], c[1]};
    return ok;
}

void FieldTraits<Vector2>::Save(const Vector2& f, nlohmann::json& out) {
    out = nlohmann::json::array({detail::ShortFloat(f.x), detail::ShortFloat(f.y)});
}

void FieldTraits<Vector3>::Save(const Vector3& f, nlohmann::json& out) {
    out = nlohmann::json::array(
        {detail::ShortFloat(f.x), detail::ShortFloat(f.y), detail::ShortFloat(f.z)});
}

void FieldTraits<Quaternion>::Save(const Quaternion& f, nlohmann::json& out) {
    // Saved as angles, the same list form that LoadQuaternion reads back through
    // Quaternion::Euler.
    Vector3 e = f.EulerAngles();
    // Snap float noise (89.99999) so saved files read as they were written.
    auto tidy = [](float d) {
        float r = std::round(d * 1e4f) / 1e4f;
        // Rounding to four decimals can reach a full turn: 359.99997 becomes 360, which is written
        // as 0.
        if (r >= 360.0f) r -= 360.0f;
        // A tiny negative angle rounds to -0, which compares equal to 0 and is replaced by a plain
        // 0.
        return detail::ShortFloat(r == 0.0f ? 0.0f : r);
    };
    out = nlohmann::json::array({tidy(e.x), tidy(e.y), tidy(e.z)});
}

void FieldTraits<Color>::Save(const Color& f, nlohmann::json& out) {
    out = nlohmann::json::array({detail::ShortFloat(f.r), detail::ShortFloat(f.g),
                                 detail::ShortFloat(f.b), detail::ShortFloat(f.a)});
}

bool FieldTraits<MethodArg>::Load(MethodArg& f, const JsonValue& v, LoadContext& ctx,
                                  std::string& error) {
    // Filled in full before it replaces f, so a refused value leaves f alone and an accepted one
    // leaves nothing behind from an earlier kind.
    MethodArg a;
    if (v.is_null()) {
        a.kind = MethodArg::Kind::None;
    } else if (v.is_boolean()) {
        a.kind = MethodArg::Kind::Bool;
        a.b = v.get<bool>();
    } else if (v.is_number_integer()) {
        a.kind = MethodArg::Kind::Int;
        // The int codec does the range check, so a number too large for an int is an error instead
        // of wrapping round. This branch has to come before is_number(), which is true for
        // integers as well.
        if (!FieldTraits<int>::Load(a.i, v, ctx, error)) return false;
        // The float member is filled too: 3 gives i = 3 and f = 3.0, so code that reads the float
        // also works with a whole number.
        a.f = static_cast<float>(a.i);
    } else if (v.is_number()) {
        a.kind = MethodArg::Kind::Float;
        if (!detail::FitsFloat(v.get<double>())) return error = detail::OutOfFloatRange(v), false;
        a.f = static_cast<float>(v.get<double>());
    } else if (v.is_string()) {
        a.kind = MethodArg::Kind::String;
        a.s = v.get<std::string>();
    } else {
        error = detail::Expected("null, true/false, a number or a string", v);
        return false;
    }
    f = std::move(a);
    return true;
}

void FieldTraits<MethodArg>::Save(const MethodArg& f, nlohmann::json& out) {
    switch (f.kind) {
        case MethodArg::Kind::None:
            out = nullptr;
            break;
        case MethodArg::Kind::Bool:
            out = f.b;
            break;
        case MethodArg::Kind::Int:
            out = f.i;
            break;
        case MethodArg::Kind::Float:
            // Stored as a floating-point number even when whole, so it is not turned into an Int
            // argument in the saved value.
            out = detail::ShortFloat(f.f);
            break;
        case MethodArg::Kind::String:
            out = f.s;
            break;
    }
}

bool FieldTraits<Template>::Load(Template& f, const JsonValue& v, LoadContext& ctx,
                                 std::string& error) {
    if (v.is_null()) {
        f = Template();
        return true;
    }
    if (!v.is_string()) return error = detail::Expected("a template name", v), false;
    // On failure FindTemplate has put the reason in error, and f keeps the template it had.
    Template t = ctx.FindTemplate(v.get<std::string>(), error);
    if (!t) return false;
    f = std::move(t);
    return true;
}

// Saved by name even during a CopySession, unlike assets. An empty handle becomes null, which Load
// turns back into an empty handle.
void FieldTraits<Template>::Save(const Template& f, nlohmann::json& out) {
    if (f)
        out = f.name();
    else
        out = nullptr;
}

}  // namespace engine

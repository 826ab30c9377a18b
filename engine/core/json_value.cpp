/*
 * Builds read-only JSON trees, from text by recursive descent or from an nlohmann::json tree, and
 * reads and writes them. Both builders work bottom-up: children are finished first, then copied as
 * one array into the arena, and the parent keeps only a pointer and a count. The parser moves a
 * single cursor through the text; a step that fails leaves the cursor at the place to report and a
 * message beside it, and Run turns the two into the error text. Lookups that miss give one shared
 * null value, so they can be chained without checks.
 */
#include "engine/core/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

// Arena::Copy moves values with memcpy, and the arena frees its blocks without running destructors
// on what lies in them. A member such as std::string in JsonValue would break both.
static_assert(std::is_trivially_copyable_v<JsonValue>, "values are copied as bytes");

// ---------------------------------------------------------------- arena

struct JsonDocument::Arena {
    // Handed-out pointers stay valid while the arena lives: when the vector grows it moves the
    // unique_ptrs, not the character arrays they own.
    static constexpr std::size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* next = nullptr;
    std::size_t left = 0;

    void* Allocate(std::size_t bytes) {
        // Rounds up to a multiple of 8, so 13 becomes 20 & ~7 = 16. This keeps `next` aligned for
        // the 64-bit numbers and pointers in a JsonValue, even straight after a text of odd
        // length.
        bytes = (bytes + 7) & ~std::size_t(7);
        if (bytes > left) {
            // Big requests get a block of their own; the current block stays in use.
            if (bytes > kBlock / 4) {
                // Reached only when the request does not fit in what is left; a big one that fits
                // is taken from the current block as usual.
                blocks.push_back(std::make_unique<char[]>(bytes));
                return blocks.back().get();
            }
            // The tail of the old block is given up here. The request is at most 16384 bytes and
            // did not fit, so less than that is lost.
            blocks.push_back(std::make_unique<char[]>(kBlock));
            next = blocks.back().get();
            left = kBlock;
        }
        void* p = next;
        next += bytes;
        left -= bytes;
        return p;
    }
    // Copies exactly `size` bytes and adds no terminating zero, so the result must be read
    // together with its length. An empty text takes no arena space and points at a literal, never
    // at null.
    const char* Copy(const char* text, std::size_t size) {
        if (size == 0) return "";
        char* p = static_cast<char*>(Allocate(size));
        std::memcpy(p, text, size);
        return p;
    }
    // A shallow copy: the text_, items_ and key_ pointers are taken over as they are, so whatever
    // they point at must already be in the arena. Callers pass at least one value.
    const JsonValue* Copy(const JsonValue* values, std::size_t count) {
        auto* p = static_cast<JsonValue*>(Allocate(count * sizeof(JsonValue)));
        std::memcpy(static_cast<void*>(p), values, count * sizeof(JsonValue));
        return p;
    }
};

// These four are defined here, not in the header, because unique_ptr needs the complete Arena type
// to destroy it.
JsonDocument::JsonDocument() = default;
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
// Frees the blocks this document held before, so references into its old tree end here. Values
// inside the moved arena keep their addresses, but root_ is a member and is copied, so a reference
// to root() stays with the object it was taken from.
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

// ---------------------------------------------------------------- parser

class JsonParser {
  public:
    JsonParser(std::string_view text, bool comments, JsonDocument::Arena& arena)
        : begin_(text.data()),
          p_(text.data()),
          end_(text.data() + text.size()),
          comments_(comments),
          arena_(arena) {}

    bool Run(JsonValue& out, std::string& error) {
        // A UTF-8 byte order mark is allowed before the document.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        if (!SkipSpace() || !Value(out, 0) || !SkipSpace()) return Fail(error);
        if (p_ != end_) {
            what_ = "unexpected " + Shown() + " after the end of the document";
            return Fail(error);
        }
        return true;
    }

  private:
    bool Fail(std::string& error) {
        // Line and column of the character the parser stopped at, both from 1. Lines end with
        // "\n", "\r\n" or a lone "\r".
        std::size_t line = 1;
        const char* lineStart = begin_;
        for (const char* c = begin_; c < p_; ++c)
            if (*c == '\n' || (*c == '\r' && (c + 1 == end_ || c[1] != '\n'))) {
                ++line;
                lineStart = c + 1;
            }
        error = "parse error at line " + std::to_string(line) + ", column " +
                std::to_string(p_ - lineStart + 1) + ": " + what_;
        return false;
    }

    std::string Shown() const {
        if (p_ >= end_) return "end of input";
        unsigned char c = static_cast<unsigned char>(*p_);
        // Bytes outside printable ASCII are shown as hex, such as "byte 0xC3", since one byte of a
        // longer UTF-8 sequence is not a character by itself.
        if (c >= 0x20 && c < 0x7f) return std::string("'") + char(c) + "'";
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", c);
        return std::string("byte ") + buf;
    }

    // Returns false so that callers can write `return Unexpected(...)`. It reads the character at
    // p_, so p_ must still be on the offending one.
    bool Unexpected(const char* expected) {
        what_ = "unexpected " + Shown() + ", expected " + expected;
        return false;
    }

    // Returns false only for an unclosed block comment; finding nothing to skip is a success. It
    // loops because more space or another comment may follow a comment. A '/' that starts no
    // comment is left for the caller to reject.
    bool SkipSpace() {
        for (;;) {
            while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
            if (!comments_ || end_ - p_ < 2 || *p_ != '/') return true;
            if (p_[1] == '/') {
                // A line comment ends at the line's end, whichever way the file ends its lines.
                p_ += 2;
                while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
            } else if (p_[1] == '*') {
                const char* start = p_;
                p_ += 2;
                while (end_ - p_ >= 2 && !(p_[0] == '*' && p_[1] == '/')) ++p_;
                if (end_ - p_ < 2) {
                    // Goes back to the opening, so the error points at the comment that was left
                    // open and not at the end of the text.
                    p_ = start;
                    what_ = "a /* comment is never closed";
                    return false;
                }
                p_ += 2;
            } else {
                return true;
            }
        }
    }

    // Chooses by the first character alone. Expects space to be skipped already and `out` to be a
    // fresh value, since an empty array or object leaves size_ at its default 0. The key_ and
    // keySize_ fields are not touched, which lets ObjectValue store a member's name before its
    // value is read.
    bool Value(JsonValue& out, int depth) {
        if (p_ >= end_) return Unexpected("a value");
        switch (*p_) {
            case '{':
                return ObjectValue(out, depth + 1);
            case '[':
                return ArrayValue(out, depth + 1);
            case '"':
                out.type_ = JsonValue::Type::String;
                return String(out.text_, out.size_);
            case 't':
                return Literal("true", out, JsonValue::Type::Boolean, true);
            case 'f':
                return Literal("false", out, JsonValue::Type::Boolean, false);
            case 'n':
                return Literal("null", out, JsonValue::Type::Null, false);
            default:
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return Number(out);
                return Unexpected("a value");
        }
    }

    bool Literal(std::string_view word, JsonValue& out, JsonValue::Type type, bool b) {
        // The length is compared first so that memcmp stays inside the text. What follows the word
        // is not looked at here: in "truex" the literal is accepted and the 'x' is then refused by
        // whoever expects a comma, a bracket or the end.
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0) {
            what_ = "invalid literal, expected " + std::string(word);
            return false;
        }
        p_ += word.size();
        out.type_ = type;
        out.b_ = b;
        return true;
    }

    // The root is read at depth 0 and its outermost bracket counts as 1, so 512 nested brackets
    // pass and the 513th is refused. Called before the bracket is consumed, so the error points at
    // it.
    bool Deeper(int depth) {
        if (depth <= JsonValue::kMaxDepth) return true;
        what_ = "nesting deeper than " + std::to_string(JsonValue::kMaxDepth) + " levels";
        return false;
    }

    // Elements are gathered on one scratch list shared by every level, then copied into the
    // arena in one piece.
    void TakeElements(JsonValue& out, std::size_t base) {
        const std::size_t count = scratch_.size() - base;
        out.size_ = static_cast<std::uint32_t>(count);
        // The copy must come before the resize, which drops this level's elements and leaves those
        // of the enclosing levels, below `base`, in place. The list keeps its capacity for the
        // next array or object.
        out.items_ = arena_.Copy(scratch_.data() + base, count);
        scratch_.resize(base);
    }

    // Asked before an element is added, so the count after adding still fits the 32-bit size_.
    bool TooMany(std::size_t base) {
        if (scratch_.size() - base < std::numeric_limits<std::uint32_t>::max()) return false;
        what_ = "too many elements";
        return true;
    }

    // After an element: a comma and more, the closing bracket, or an error.
    enum class Next { More, Closed, Failed };
    // Skips space after a comma but does not look at what follows. A trailing comma is therefore
    // refused by the next round of the caller's loop: "[1,]" fails at ']' with "expected a value".
    Next AfterElement(char close) {
        if (p_ < end_ && *p_ == ',') {
            ++p_;
            return SkipSpace() ? Next::More : Next::Failed;
        }
        if (p_ < end_ && *p_ == close) {
            ++p_;
            return Next::Closed;
        }
        Unexpected(close == ']' ? "',' or ']'" : "',' or '}'");
        return Next::Failed;
    }

    bool ArrayValue(JsonValue& out, int depth) {
        if (!Deeper(depth)) return false;
        out.type_ = JsonValue::Type::Array;
        ++p_;
        if (!SkipSpace()) return false;
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        // Elements of this array start here in the shared list. Nested levels push above this
        // point and take their own elements off again before they return, so the stretch from
        // `base` to the end holds only this level's elements.
        const std::size_t base = scratch_.size();
        for (;;) {
            // Read into a local, not into a slot of scratch_: parsing a nested array or object may
            // grow scratch_ and move its storage.
            JsonValue element;
            if (!Value(element, depth) || !SkipSpace() || TooMany(base)) return false;
            scratch_.push_back(element);
            const Next next = AfterElement(']');
            if (next == Next::More) continue;
            if (next == Next::Failed) return false;
            TakeElements(out, base);
            return true;
        }
    }

    bool ObjectValue(JsonValue& out, int depth) {
        if (!Deeper(depth)) return false;
        out.type_ = JsonValue::Type::Object;
        ++p_;
        if (!SkipSpace()) return false;
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        const std::size_t base = scratch_.size();
        // Past a handful of members, names are looked up in a table rather than one by one.
        constexpr std::size_t kLinear = 16;
        // The views point at names in the arena, not into scratch_, so they survive when scratch_
        // is reallocated or a member is overwritten. The map stays empty for small objects.
        std::unordered_map<std::string_view, std::size_t> slots;
        for (;;) {
            if (p_ >= end_ || *p_ != '"') return Unexpected("a member name in quotes");
            // Holds name and value together: String fills the key fields, then Value fills the
            // rest of the same object.
            JsonValue member;
            if (!String(member.key_, member.keySize_) || !SkipSpace()) return false;
            if (p_ >= end_ || *p_ != ':') return Unexpected("':'");
            ++p_;
            if (!SkipSpace() || !Value(member, depth) || !SkipSpace() || TooMany(base))
                return false;
            // A name given twice keeps its first place and takes the last value.
            const std::string_view name(member.key_, member.keySize_);
            // Distinct names so far, and also the index a new name will get. `slot` staying equal
            // to it means the name was not found.
            const std::size_t count = scratch_.size() - base;
            std::size_t slot = count;
            if (count < kLinear) {
                for (std::size_t i = 0; i < count; ++i)
                    if (std::string_view(scratch_[base + i].key_, scratch_[base + i].keySize_) ==
                        name) {
                        slot = i;
                        break;
                    }
            } else {
                // Runs once, when 16 members are already stored and another one arrives; from then
                // on each new name is added as it comes.
                if (slots.empty())
                    for (std::size_t i = 0; i < count; ++i)
                        slots.emplace(
                            std::string_view(scratch_[base + i].key_, scratch_[base + i].keySize_),
                            i);
                // A single lookup both searches and registers. A new name is recorded at `count`,
                // the very index it is pushed to below; a known one yields its earlier index.
                auto [it, added] = slots.emplace(name, count);
                if (!added) slot = it->second;
            }
            // For {"a":1,"b":2,"a":3} the third member finds slot 0 and overwrites it, leaving a =
            // 3, b = 2. Names are thus unique in a stored object, which find relies on.
            if (slot == count)
                scratch_.push_back(member);
            else
                scratch_[base + slot] = member;
            const Next next = AfterElement('}');
            if (next == Next::More) continue;
            if (next == Next::Failed) return false;
            TakeElements(out, base);
            return true;
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads four digits at p_, the first one after the 'u', and moves past them only if all are
    // valid. For "00e9" the value runs 0, 0, 14, 14 * 16 + 9 = 233.
    bool Hex4(unsigned& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            int h = i < end_ - p_ ? Hex(p_[i]) : -1;
            if (h < 0) {
                // Moves to the first character that is not a digit, or to the end of the text, so
                // the error points there.
                p_ = i < end_ - p_ ? p_ + i : end_;
                what_ = "invalid string: '\\u' needs four hexadecimal digits";
                return false;
            }
            out = out * 16 + static_cast<unsigned>(h);
        }
        p_ += 4;
        return true;
    }

    // Expects a code point up to 0x10FFFF that is no surrogate; Escaped sees to both. For 0xE9 the
    // second branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    static void AppendUtf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | (cp >> 18));
            s += char(0x80 | ((cp >> 12) & 0x3F));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence at p_, or 0.
    std::size_t Utf8Length() const {
        const auto* s = reinterpret_cast<const unsigned char*>(p_);
        const std::size_t left = static_cast<std::size_t>(end_ - p_);
        // Checks the bound before it reads, so a sequence cut off by the end of the text counts as
        // ill-formed.
        auto cont = [&](std::size_t i) { return i < left && (s[i] & 0xC0) == 0x80; };
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, so the range begins at 0xC2.
        // Stray continuation bytes, 0x80 to 0xBF, match no range and end in 0.
        if (s[0] >= 0xC2 && s[0] <= 0xDF) return cont(1) ? 2 : 0;
        if (s[0] >= 0xE0 && s[0] <= 0xEF) {
            if (left < 2) return 0;
            if (s[0] == 0xE0 && s[1] < 0xA0) return 0;  // overlong
            if (s[0] == 0xED && s[1] > 0x9F) return 0;  // surrogates
            return cont(1) && cont(2) ? 3 : 0;
        }
        if (s[0] >= 0xF0 && s[0] <= 0xF4) {
            if (left < 2) return 0;
            // After 0xF0, a second byte below 0x90 would be an overlong form of something under
            // 0x10000; after 0xF4, one above 0x8F would pass 0x10FFFF.
            if (s[0] == 0xF0 && s[1] < 0x90) return 0;
            if (s[0] == 0xF4 && s[1] > 0x8F) return 0;
            return cont(1) && cont(2) && cont(3) ? 4 : 0;
        }
        return 0;
    }

    bool Store(const char* text, std::size_t size, const char*& out, std::uint32_t& outSize) {
        if (size >= std::numeric_limits<std::uint32_t>::max()) {
            what_ = "invalid string: too long";
            return false;
        }
        // The copy frees the document from its source: neither the parsed text nor buffer_, which
        // the next escaped string reuses, has to outlive this call.
        out = arena_.Copy(text, size);
        outSize = static_cast<std::uint32_t>(size);
        return true;
    }

    // Used for both values and member names, hence the separate outputs. On failure they are left
    // unset.
    bool String(const char*& out, std::uint32_t& outSize) {
        ++p_;  // the opening quote
        // Most texts are plain: no escapes, nothing outside ASCII. They are copied as they stand.
        const char* start = p_;
        while (p_ < end_) {
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++p_;
        }
        if (p_ < end_ && *p_ == '"') {
            ++p_;
            // p_ is already past the closing quote, so 1 is taken off: for "abc" it stands at
            // start + 4 and the length is 3.
            return Store(start, static_cast<std::size_t>(p_ - 1 - start), out, outSize);
        }
        // Something other than a plain closing quote was met. The part scanned so far is kept and
        // Escaped goes on from p_, so nothing is read twice.
        buffer_.assign(start, static_cast<std::size_t>(p_ - start));
        if (!Escaped(buffer_)) return false;
        return Store(buffer_.data(), buffer_.size(), out, outSize);
    }

    // The rest of a text from p_, with escapes and UTF-8 checked, up to its closing quote.
    bool Escaped(std::string& out) {
        for (;;) {
            const char* run = p_;
            while (p_ < end_) {
                unsigned char c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ >= end_) {
                what_ = "invalid string: missing closing quote";
                return false;
            }
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            // Raw line breaks and tabs inside a string fall under this too; JSON allows them only
            // as escapes.
            if (c < 0x20) {
                what_ = "invalid string: control character " + Shown() + " must be escaped";
                return false;
            }
            if (c >= 0x80) {
                std::size_t n = Utf8Length();
                if (n == 0) {
                    what_ = "invalid string: ill-formed UTF-8 " + Shown();
                    return false;
                }
                out.append(p_, n);
                p_ += n;
                continue;
            }
            // A backslash.
            ++p_;
            if (p_ >= end_) {
                what_ = "invalid string: missing closing quote";
                return false;
            }
            // Steps past the escape letter at once, so that Hex4 finds p_ on the first digit. The
            // default case steps back to show the letter it does not know.
            switch (*p_++) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp;
                    if (!Hex4(cp)) return false;
                    // A low surrogate is valid only as the second half of a pair, and that half is
                    // consumed in the branch below. One met here stands alone.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        what_ = "invalid string: a low surrogate without a high one";
                        return false;
                    }
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                            what_ = "invalid string: a high surrogate without a low one";
                            return false;
                        }
                        p_ += 2;
                        if (!Hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) {
                            what_ = "invalid string: a high surrogate without a low one";
                            return false;
                        }
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    --p_;
                    what_ = "invalid string: unknown escape " + Shown();
                    return false;
            }
        }
    }

    // Walks the JSON grammar first and converts afterwards, because std::from_chars is more
    // lenient: it would take "01" or "1." as well. The walk also decides the type: a fraction or
    // an exponent makes a float, so "1e2" is a Float and not an Integer.
    bool Number(JsonValue& out) {
        const char* start = p_;
        auto digit = [&] { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; };
        bool negative = false;
        if (*p_ == '-') {
            negative = true;
            ++p_;
        }
        if (!digit()) return BadNumber(start);
        if (*p_ == '0') {
            ++p_;
            if (digit()) return BadNumber(start);  // no leading zeros
        } else {
            while (digit()) ++p_;
        }
        bool integer = true;
        if (p_ < end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (!digit()) return BadNumber(start);
            while (digit()) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digit()) return BadNumber(start);
            while (digit()) ++p_;
        }
        if (integer) {
            if (negative) {
                // Parsed together with its minus sign, so that -9223372036854775808, whose
                // positive counterpart does not fit, is still an integer. One lower falls through
                // to the float path.
                std::int64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    if (v < 0) {
                        out.type_ = JsonValue::Type::Integer;
                        out.i_ = v;
                    } else {  // "-0"
                        // Keeps the rule that only negative integers have type Integer. The sign
                        // is lost here, while "-0.0" is a Float and keeps it.
                        out.type_ = JsonValue::Type::Unsigned;
                        out.u_ = 0;
                    }
                    return true;
                }
            } else {
                // Holds up to 18446744073709551615; the next integer fails the conversion and is
                // read as a float.
                std::uint64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out.type_ = JsonValue::Type::Unsigned;
                    out.u_ = v;
                    return true;
                }
            }
            // Too big for 64 bits: read it as a float.
        }
        double d = 0;
        auto r = std::from_chars(start, p_, d);
        if (r.ptr != p_ || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            return BadNumber(start);
        // from_chars reports too big and too small alike and leaves `d` unchanged, so strtod is
        // asked to tell them apart: 1e-400 becomes 0, 1e400 becomes infinity and is refused. It
        // needs a zero-terminated text, hence the temporary string.
        if (r.ec == std::errc::result_out_of_range) {
            // Too small reads as (nearly) 0, as everywhere else; too big has no value.
            d = std::strtod(std::string(start, p_).c_str(), nullptr);
            if (!std::isfinite(d)) {
                what_ = "number " + std::string(start, p_) + " is out of range";
                // The whole number is at fault, so the error points at its first character.
                p_ = start;
                return false;
            }
        }
        out.type_ = JsonValue::Type::Float;
        out.d_ = d;
        return true;
    }

    // Quotes the number up to and including the character that spoiled it, where p_ stands: "1.x"
    // is shown as '1.x', and a number cut off by the end of the text as far as it goes.
    bool BadNumber(const char* start) {
        what_ = "invalid number '" + std::string(start, p_ < end_ ? p_ + 1 : p_) + "'";
        return false;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    bool comments_;
    JsonDocument::Arena& arena_;
    // Message of the step that failed, without its position. Each failing path sets it before
    // returning false, since Fail adds it unchecked.
    std::string what_;
    std::string buffer_;
    std::vector<JsonValue> scratch_;

    friend class JsonDocument;
};

// Builds the tree in a separate document and moves it to `out` only when complete, so `out` never
// holds half a tree. Either way the tree `out` held before is freed.
bool JsonDocument::Parse(std::string_view text, JsonDocument& out, std::string& error,
                         bool comments) {
    error.clear();
    JsonDocument result;
    result.arena_ = std::make_unique<Arena>();
    // The parser keeps a reference to the arena itself. It lives on the heap, so its address stays
    // the same when `result` is moved.
    JsonParser parser(text, comments, *result.arena_);
    if (!parser.Run(result.root_, error)) {
        out = JsonDocument();
        return false;
    }
    out = std::move(result);
    return true;
}

// Rebuilds an nlohmann tree in the parser's layout by recursion. Names and texts are copied into
// the arena, so the source tree may be changed or destroyed afterwards.
class JsonConverter {
  public:
    explicit JsonConverter(JsonDocument::Arena& arena) : arena_(arena) {}

    JsonValue Convert(const nlohmann::json& value) {
        JsonValue v;
        switch (value.type()) {
            case nlohmann::json::value_t::boolean:
                v.type_ = JsonValue::Type::Boolean;
                v.b_ = value.get<bool>();
                break;
            case nlohmann::json::value_t::number_integer: {
                const auto i = value.get<std::int64_t>();
                // nlohmann can hold a non-negative number as a signed one, for instance when it
                // was set from an int. Storing it as Unsigned gives 5 the same type here as when
                // it is parsed from text.
                if (i < 0) {
                    v.type_ = JsonValue::Type::Integer;
                    v.i_ = i;
                } else {
                    v.type_ = JsonValue::Type::Unsigned;
                    v.u_ = static_cast<std::uint64_t>(i);
                }
                break;
            }
            case nlohmann::json::value_t::number_unsigned:
                v.type_ = JsonValue::Type::Unsigned;
                v.u_ = value.get<std::uint64_t>();
                break;
            case nlohmann::json::value_t::number_float:
                v.type_ = JsonValue::Type::Float;
                v.d_ = value.get<double>();
                break;
            case nlohmann::json::value_t::string: {
                const auto& s = value.get_ref<const std::string&>();
                v.type_ = JsonValue::Type::String;
                v.text_ = arena_.Copy(s.data(), s.size());
                v.size_ = static_cast<std::uint32_t>(s.size());
                break;
            }
            case nlohmann::json::value_t::array:
            case nlohmann::json::value_t::object: {
                const bool object = value.is_object();
                v.type_ = object ? JsonValue::Type::Object : JsonValue::Type::Array;
                std::vector<JsonValue> items;
                items.reserve(value.size());
                for (auto it = value.begin(); it != value.end(); ++it) {
                    JsonValue item = Convert(*it);
                    // Only object iterators have a key; nlohmann throws when key() is called on
                    // one from an array. Members come in the tree's own order, which for
                    // nlohmann::json is sorted by name.
                    if (object) {
                        const std::string& key = it.key();
                        item.key_ = arena_.Copy(key.data(), key.size());
                        item.keySize_ = static_cast<std::uint32_t>(key.size());
                    }
                    items.push_back(item);
                }
                v.size_ = static_cast<std::uint32_t>(items.size());
                // An empty container takes no arena space; readers look at size_ before they touch
                // items_.
                v.items_ = items.empty() ? nullptr : arena_.Copy(items.data(), items.size());
                break;
            }
            // Null ends up here, and so do the kinds JSON text has no form for, such as binary;
            // they stay a null value.
            default:
                break;
        }
        return v;
    }

  private:
    JsonDocument::Arena& arena_;
};

JsonDocument JsonDocument::FromNlohmann(const nlohmann::json& value) {
    JsonDocument doc;
    doc.arena_ = std::make_unique<Arena>();
    doc.root_ = JsonConverter(*doc.arena_).Convert(value);
    return doc;
}

// ---------------------------------------------------------------- reading

const JsonValue& JsonValue::Null() {
    // Lives until the program ends, so a reference from a failed lookup does not depend on a
    // document. Being neither array nor object, it answers further lookups with itself:
    // v["a"]["b"] is null when "a" is missing.
    static const JsonValue none{};
    return none;
}

// No conversion from other types: the number 1 and the text "true" both read as false.
template <>
bool JsonValue::get<bool>() const {
    return type_ == Type::Boolean && b_;
}

// Integers are converted too, so "2" and "2.0" read the same. Beyond 2^53 a double cannot hold
// every integer and the result is rounded.
template <>
double JsonValue::get<double>() const {
    switch (type_) {
        case Type::Integer:
            return static_cast<double>(i_);
        case Type::Unsigned:
            return static_cast<double>(u_);
        case Type::Float:
            return d_;
        default:
            return 0.0;
    }
}

template <>
float JsonValue::get<float>() const {
    return static_cast<float>(get<double>());
}

template <>
std::int64_t JsonValue::get<std::int64_t>() const {
    switch (type_) {
        case Type::Integer:
            return i_;
        case Type::Unsigned:
            return static_cast<std::int64_t>(u_);
        // Fractions are cut toward zero: 2.7 gives 2 and -2.7 gives -2. The test is needed because
        // casting a double that does not fit is undefined; 9.2e18 lies just below 2^63, about
        // 9.223e18.
        case Type::Float:
            // Only what fits; a float outside the range reads as 0.
            return std::isfinite(d_) && std::fabs(d_) < 9.2e18 ? static_cast<std::int64_t>(d_) : 0;
        default:
            return 0;
    }
}

template <>
std::uint64_t JsonValue::get<std::uint64_t>() const {
    if (type_ == Type::Unsigned) return u_;
    // Same idea as for signed numbers, with 1.8e19 just below 2^64, about 1.845e19. Negative
    // floats read as 0.
    if (type_ == Type::Float)
        return std::isfinite(d_) && d_ >= 0 && d_ < 1.8e19 ? static_cast<std::uint64_t>(d_) : 0;
    return static_cast<std::uint64_t>(get<std::int64_t>());
}

template <>
int JsonValue::get<int>() const {
    return static_cast<int>(get<std::int64_t>());
}

template <>
std::uint32_t JsonValue::get<std::uint32_t>() const {
    return static_cast<std::uint32_t>(get<std::uint64_t>());
}

// The result is a copy of its own and may outlive the document, unlike the view from str().
template <>
std::string JsonValue::get<std::string>() const {
    return std::string(str());
}

// The type must be checked before the index: a String also uses size_, for its length, and its
// text_ shares storage with items_.
const JsonValue& JsonValue::operator[](std::size_t index) const {
    return type_ == Type::Array && index < size_ ? items_[index] : Null();
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    auto it = find(key);
    return it != end() ? *it : Null();
}

// Compares names one by one, so the cost grows with the number of members; a loop that looks up
// many names in a big object is better written as one pass over it. For anything but an object it
// returns end().
JsonValue::const_iterator JsonValue::find(std::string_view key) const {
    if (type_ == Type::Object)
        for (std::uint32_t i = 0; i < size_; ++i)
            if (std::string_view(items_[i].key_, items_[i].keySize_) == key)
                return const_iterator(items_ + i);
    return end();
}

// ---------------------------------------------------------------- writing

namespace {

void DumpString(std::string_view s, std::string& out) {
    out += '"';
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative, pass
    // the c < 0x20 test and be escaped. As it is, they are written unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

}  // namespace

// Appends to `out` and compares its whole length with the limit. The limit is soft: a text is
// written in full once begun, and open brackets are still closed. With limit 3, [10,20,30] gives
// "[10" at length 3, then a comma, then nothing for 20, and ends as "[10,]".
void JsonValue::DumpTo(std::string& out, std::size_t limit) const {
    if (out.size() > limit) return;
    char buf[32];
    switch (type_) {
        case Type::Null:
            out += "null";
            break;
        case Type::Boolean:
            out += b_ ? "true" : "false";
            break;
        case Type::Integer:
        case Type::Unsigned: {
            auto r = type_ == Type::Integer ? std::to_chars(buf, buf + sizeof buf, i_)
                                            : std::to_chars(buf, buf + sizeof buf, u_);
            out.append(buf, r.ptr);
            break;
        }
        case Type::Float: {
            // JSON has no form for infinity or NaN. Parse refuses such numbers, but a tree from
            // FromNlohmann may hold them.
            if (!std::isfinite(d_)) {
                out += "null";
                break;
            }
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double. Even -1.7976931348623157e+308 takes only 24 characters, so the buffer is
            // large enough.
            auto r = std::to_chars(buf, buf + sizeof buf, d_);
            std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
            // Without the suffix added below, 2.0 would be written as "2" and come back from the
            // parser as Unsigned. Forms such as 1e+20 already read as floats and are left alone.
            out += text;
            // A float keeps looking like one: 2.0, not 2.
            if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
            break;
        }
        case Type::String:
            DumpString(str(), out);
            break;
        case Type::Array:
            out += '[';
            for (std::uint32_t i = 0; i < size_ && out.size() <= limit; ++i) {
                if (i) out += ',';
                items_[i].DumpTo(out, limit);
            }
            out += ']';
            break;
        case Type::Object:
            out += '{';
            for (std::uint32_t i = 0; i < size_ && out.size() <= limit; ++i) {
                if (i) out += ',';
                DumpString(std::string_view(items_[i].key_, items_[i].keySize_), out);
                out += ':';
                items_[i].DumpTo(out, limit);
            }
            out += '}';
            break;
    }
}

std::string JsonValue::dump() const {
    std::string out;
    // No string can be longer than this limit, so the output is complete.
    DumpTo(out, std::numeric_limits<std::size_t>::max());
    return out;
}

std::string JsonValue::dump(std::size_t limit) const {
    std::string out;
    DumpTo(out, limit);
    return out;
}

}  // namespace engine

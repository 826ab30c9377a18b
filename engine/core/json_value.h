#pragma once
// A read-only JSON document for content files: scenes, templates and assets. Loading a level
// is mostly parsing, so the document keeps every value, name and text in one arena of its own:
// a value is 32 bytes with no allocation of its own, and freeing a document frees a few blocks.
//
// JsonValue's reading side mirrors the part of nlohmann::json the loaders use (is_*, get<T>,
// find, contains, operator[], size, iteration with key()), so codecs read the same either way.
// Differences that matter:
//  - texts and member names are std::string_view (str(), key());
//  - object members keep their file order; a name written twice keeps its first place and its
//    last value;
//  - operator[] on a missing name or index gives a null value instead of failing;
//  - non-negative integers are unsigned, negative ones signed, as nlohmann reads them; an
//    integer too big for 64 bits is a float.
// A JsonValue lives as long as the JsonDocument it came from: hold documents, refer to values.
// Parsing never throws; nesting deeper than kMaxDepth is refused, so a hostile file cannot
// exhaust the stack of the readers that recurse over it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

class JsonValue {
  public:
    enum class Type : std::uint8_t {
        Null,
        Boolean,
        Integer,
        Unsigned,
        Float,
        String,
        Array,
        Object
    };
    static constexpr int kMaxDepth = 512;

    JsonValue() = default;

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::Null; }
    bool is_boolean() const { return type_ == Type::Boolean; }
    bool is_number() const {
        return type_ == Type::Integer || type_ == Type::Unsigned || type_ == Type::Float;
    }
    bool is_number_integer() const { return type_ == Type::Integer || type_ == Type::Unsigned; }
    bool is_number_unsigned() const { return type_ == Type::Unsigned; }
    bool is_number_float() const { return type_ == Type::Float; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }

    // Values of another type read as false, 0, 0.0 or "" (check the type first).
    template <class T>
    T get() const;
    std::string_view str() const {
        return type_ == Type::String ? std::string_view(text_, size_) : std::string_view();
    }

    // Elements of an array, members of an object, 0 for anything else.
    std::size_t size() const { return type_ == Type::Array || type_ == Type::Object ? size_ : 0; }
    bool empty() const { return size() == 0; }
    const JsonValue& operator[](std::size_t index) const;
    const JsonValue& operator[](int index) const {
        return index < 0 ? Null() : (*this)[static_cast<std::size_t>(index)];
    }
    const JsonValue& operator[](std::string_view key) const;
    const JsonValue& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const JsonValue& operator[](const std::string& key) const {
        return (*this)[std::string_view(key)];
    }

    class const_iterator {
      public:
        const_iterator() = default;
        explicit const_iterator(const JsonValue* at) : at_(at) {}
        // The member's name; empty for array elements.
        std::string_view key() const { return std::string_view(at_->key_, at_->keySize_); }
        const JsonValue& value() const { return *at_; }
        const JsonValue& operator*() const { return *at_; }
        const JsonValue* operator->() const { return at_; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }
        bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

      private:
        const JsonValue* at_ = nullptr;
    };
    const_iterator begin() const { return const_iterator(size() ? items_ : nullptr); }
    const_iterator end() const { return const_iterator(size() ? items_ + size_ : nullptr); }
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != end(); }

    // Iterating items() gives iterators, so both it.key() and it.value() are at hand.
    class Items {
      public:
        class iterator {
          public:
            explicit iterator(const_iterator it) : it_(it) {}
            const const_iterator& operator*() const { return it_; }
            iterator& operator++() {
                ++it_;
                return *this;
            }
            bool operator!=(const iterator& o) const { return it_ != o.it_; }

          private:
            const_iterator it_;
        };
        explicit Items(const JsonValue& v) : v_(v) {}
        iterator begin() const { return iterator(v_.begin()); }
        iterator end() const { return iterator(v_.end()); }

      private:
        const JsonValue& v_;
    };
    Items items() const { return Items(*this); }

    // Compact JSON text, as nlohmann's dump() writes it. With a limit, writing stops soon after
    // that many characters (for messages that show only the start of a value).
    std::string dump() const;
    std::string dump(std::size_t limit) const;

    static const JsonValue& Null();

  private:
    friend class JsonParser;
    friend class JsonConverter;
    friend class JsonDocument;
    void DumpTo(std::string& out, std::size_t limit) const;

    Type type_ = Type::Null;
    bool b_ = false;
    std::uint32_t keySize_ = 0;
    std::uint32_t size_ = 0;  // text length, or number of elements or members
    union {
        std::int64_t i_;
        std::uint64_t u_;
        double d_ = 0.0;
        const char* text_;
        const JsonValue* items_;
    };
    const char* key_ = nullptr;  // the member's name, when this is a member of an object
};

template <>
bool JsonValue::get<bool>() const;
template <>
double JsonValue::get<double>() const;
template <>
float JsonValue::get<float>() const;
template <>
std::int64_t JsonValue::get<std::int64_t>() const;
template <>
std::uint64_t JsonValue::get<std::uint64_t>() const;
template <>
int JsonValue::get<int>() const;
template <>
std::uint32_t JsonValue::get<std::uint32_t>() const;
template <>
std::string JsonValue::get<std::string>() const;

// Owns a parsed document: its root value and the arena every value of it lives in.
class JsonDocument {
  public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Parses a whole text. On failure returns false, leaves `out` empty (a null root) and sets
    // `error` to "parse error at line L, column C: <what>". `comments` allows // and /* */.
    static bool Parse(std::string_view text, JsonDocument& out, std::string& error,
                      bool comments = true);
    // The same document from an nlohmann tree (copies of live objects are written that way).
    static JsonDocument FromNlohmann(const nlohmann::json& value);

    const JsonValue& root() const { return root_; }

  private:
    friend class JsonParser;
    friend class JsonConverter;
    struct Arena;
    std::unique_ptr<Arena> arena_;
    JsonValue root_;
};

}  // namespace engine

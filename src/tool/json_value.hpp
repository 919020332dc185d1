// JSON text read into values: a document holds every value of one text in one flat list,
// each container naming its first child and each child its next sibling, so that reading,
// walking and dropping a document never recurse, however deep the text nests. Reads UTF-8
// text (RFC 8259); strings come out as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace z7::tool {

enum class JsonKind : std::uint8_t { Null, False, True, Number, String, Array, Object };

class JsonDocument;

// A value of a document, or no value at all (a member that is not there, an index past the
// end): every question to a missing value answers that it is missing.
class JsonValue {
 public:
  JsonValue() = default;

  bool missing() const { return doc_ == nullptr; }
  JsonKind kind() const;
  bool is(JsonKind k) const { return !missing() && kind() == k; }
  bool is_null() const { return is(JsonKind::Null); }

  // The member named `key` of an object (the first, where a key is repeated).
  JsonValue operator[](std::string_view key) const;
  // The members of an object or the elements of an array, in order: first() and next().
  JsonValue first() const;
  JsonValue next() const;
  // The key of an object's member, as the walk from first() meets it.
  std::string_view key() const;
  std::size_t size() const;  // elements or members

  std::optional<bool> boolean() const;
  std::optional<std::string_view> string() const;
  // A number without fraction or exponent that fits 64 bits.
  std::optional<std::int64_t> integer() const;
  std::optional<double> number() const;

  // The value written again as compact JSON text (strings in UTF-8, escaped).
  std::string text() const;

 private:
  friend class JsonDocument;
  JsonValue(const JsonDocument* doc, std::int32_t index) : doc_(doc), index_(index) {}
  const JsonDocument* doc_ = nullptr;
  std::int32_t index_ = 0;
};

struct JsonLimits {
  std::size_t depth = 64;         // arrays and objects open at once
  std::size_t values = 1u << 20;  // values in the whole text
};

class JsonDocument {
 public:
  // Reads `text`; nothing when it is not one JSON value (with blanks around it), when it
  // nests deeper or holds more values than `limits` allow. `problem` then says where.
  // Bytes that are not UTF-8 inside a string, and \u escapes of lone surrogates, become
  // U+FFFD, so that every string read is valid UTF-8.
  static std::optional<JsonDocument> parse(std::string_view text, std::string* problem = nullptr,
                                           JsonLimits limits = {});

  JsonValue root() const { return JsonValue(this, 0); }

  // A document moved keeps its values: they name it by address, so it must not move while
  // they are in use.
  JsonDocument(JsonDocument&&) = default;
  JsonDocument& operator=(JsonDocument&&) = default;

 private:
  friend class JsonValue;
  friend class JsonReader;
  JsonDocument() = default;

  struct Node {
    JsonKind kind = JsonKind::Null;
    bool integral = false;     // Number: integer() has its value
    std::int32_t next = -1;    // the next sibling
    std::int32_t first = -1;   // Array, Object: the first child
    std::uint32_t count = 0;   // Array, Object: the children
    std::uint32_t key_at = 0;  // a member: its key in strings_
    std::uint32_t key_size = 0;
    std::uint32_t text_at = 0;  // String: its text in strings_
    std::uint32_t text_size = 0;
    std::int64_t integer = 0;
    double number = 0;
  };
  std::vector<Node> nodes_;
  std::string strings_;
};

}  // namespace z7::tool

// Reads JSON text into a JsonDocument, one pass over the bytes with a stack of the arrays
// and objects still open (bounded by the depth limit), never a call per level; writes a
// value back as compact text with the same kind of stack. Reads UTF-8; writes the
// document's flat list of values and its strings.
#include "tool/json_value.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "tool/charset.hpp"
#include "tool/json.hpp"

namespace z7::tool {

namespace {

// Turns JSON text into an indexed tree and answers questions about it. JsonDocument::parse drives
// one JsonReader, whose helpers share a single read position: each expects to start on its first
// byte and leaves the position after what it consumed, or at the trouble spot when it fails. Each
// finished value is appended as a node, a container ahead of its children, so the root is node 0
// and links are plain indexes. Keys and string texts lie end to end in one buffer, named by offset
// and size. JsonValue is just a document pointer and an index, so it depends on the document
// staying alive and in place.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::uint32_t kReplacement = 0xFFFD;

}  // namespace

// The reader of one text: where it stands, the containers open, and what it builds.
class JsonReader {
 public:
  JsonReader(std::string_view text, JsonLimits limits) : text_(text), limits_(limits) {}

  bool read(JsonDocument& doc, std::string& problem);

 private:
  // Holds indexes rather than pointers, because the node list moves its elements when it grows.
  // Keeping the last child lets a new sibling be linked without walking the chain.
  struct Open {
    std::int32_t node = 0;
    std::int32_t last = -1;  // its last child so far
  };

  // The byte reported is wherever the helper stopped, counted from 0 in bytes, not characters.
  bool fail(std::string& problem, std::string_view what) {
    problem = std::string(what) + " (byte " + std::to_string(pos_) + ")";
    return false;
  }
  void skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  }
  // Moves only on a match, so the words can be tried in turn. It does not look at what follows: in
  // "truex" the word matches and the x is refused by the check after the value.
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  bool string_into(std::string& out);
  bool number_into(JsonDocument::Node& node);
  std::uint32_t escape_at(std::size_t at) const;

  // A view only: the caller's text must outlive the reader, as it does within parse.
  std::string_view text_;
  JsonLimits limits_;
  std::size_t pos_ = 0;
};

// The four hexadecimal digits of a \u escape at `at`, or a value above 0xFFFF when they
// are not four digits.
std::uint32_t JsonReader::escape_at(std::size_t at) const {
  // 0x10000 is one past the largest four-digit value, so it fails both the range test on a first
  // escape and the low surrogate test on a second one.
  if (at + 4 > text_.size()) return 0x10000;
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int d = hex_digit(text_[at + k]);
    if (d < 0) return 0x10000;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// A string from its opening quote; false when it is not closed, holds a raw control
// character or an escape that JSON does not have.
bool JsonReader::string_into(std::string& out) {
  ++pos_;  // the quote
  while (pos_ < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c < 0x20) return false;
    // Only bytes from 0x80 up need the UTF-8 check. Where no sequence begins, one byte is consumed
    // and replaced, so reading resumes at the very next byte.
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence(text_, pos_);
      if (n == 0) {
        append_utf8(out, kReplacement);
        ++pos_;
      } else {
        out.append(text_.substr(pos_, n));
        pos_ += n;
      }
      continue;
    }
    if (c != '\\') {
      // A run of plain characters goes in at once: a document's text is mostly that.
      std::size_t end = pos_ + 1;
      while (end < text_.size()) {
        const auto d = static_cast<unsigned char>(text_[end]);
        if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\') break;
        ++end;
      }
      out.append(text_.substr(pos_, end - pos_));
      pos_ = end;
      continue;
    }
    // A backslash as the last byte has no escape letter to read.
    if (pos_ + 1 >= text_.size()) return false;
    const char e = text_[pos_ + 1];
    pos_ += 2;
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint32_t cp = escape_at(pos_);
        if (cp > 0xFFFF) return false;
        pos_ += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate stands for a character only with the low one after it.
          const bool pair = pos_ + 1 < text_.size() && text_[pos_] == '\\' && text_[pos_ + 1] == 'u';
          const std::uint32_t low = pair ? escape_at(pos_ + 2) : 0x10000;
          if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            pos_ += 6;
          } else {
            cp = kReplacement;
          }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          cp = kReplacement;
        }
        append_utf8(out, cp);
        break;
      }
      default: return false;
    }
  }
  return false;
}

// A number as RFC 8259 writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?. Its value
// is exact when it is an integer of 64 bits; any other is a double near it.
bool JsonReader::number_into(JsonDocument::Node& node) {
  const auto digit = [this] { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
  const bool negative = pos_ < text_.size() && text_[pos_] == '-';
  if (negative) ++pos_;
  if (!digit()) return false;
  double value = 0;
  std::uint64_t magnitude = 0;
  bool fits = true;
  // A leading zero stands alone. In "01" the number ends after the 0, and the 1 is then refused by
  // the reader as text out of place.
  if (text_[pos_] == '0') {
    ++pos_;
  } else {
    while (digit()) {
      const auto d = static_cast<std::uint64_t>(text_[pos_] - '0');
      value = value * 10 + static_cast<double>(d);
      // Tested before multiplying, since the unsigned product would wrap unnoticed. With
      // 1844674407370955161 so far, a next digit 5 reaches exactly the 64-bit maximum and a 6
      // clears the flag. Once cleared it stays so, and the wrapped magnitude is not used.
      fits = fits && magnitude <= (std::numeric_limits<std::uint64_t>::max() - d) / 10;
      magnitude = magnitude * 10 + d;
      ++pos_;
    }
  }
  bool integral = true;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    integral = false;
    ++pos_;
    if (!digit()) return false;
    double scale = 0.1;
    while (digit()) {
      value += scale * (text_[pos_] - '0');
      scale /= 10;
      ++pos_;
    }
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    integral = false;
    ++pos_;
    bool down = false;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) down = text_[pos_++] == '-';
    if (!digit()) return false;
    int exponent = 0;
    while (digit()) {
      // Stops growing at six digits, at most 999999, so the int cannot overflow; the remaining
      // digits are still consumed.
      if (exponent < 100000) exponent = exponent * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    value *= std::pow(10.0, down ? -exponent : exponent);
  }
  node.kind = JsonKind::Number;
  node.number = negative ? -value : value;
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative side reaches one further: -9223372036854775808 is kept as an integer, while the
  // same digits without the sign are left as a double only.
  if (integral && fits && (magnitude <= limit || (negative && magnitude == limit + 1))) {
    node.integral = true;
    // Negated while unsigned, because 2^63 has no positive std::int64_t to negate.
    node.integer = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }
  return true;
}

// Each turn of the outer loop reads one value, after its key when the innermost open container is
// an object. The inner loop at the end then consumes closing brackets until a comma asks for
// another value or the text is over. On failure the document is left half built, and parse drops
// it.
bool JsonReader::read(JsonDocument& doc, std::string& problem) {
  std::vector<Open> open;
  std::string key;
  bool have_key = false;
  for (;;) {
    skip_blanks();
    // In an object, a member begins with its key.
    if (!open.empty() && doc.nodes_[static_cast<std::size_t>(open.back().node)].kind == JsonKind::Object && !have_key) {
      if (pos_ >= text_.size() || text_[pos_] != '"') return fail(problem, "falta a chave de um membro");
      // string_into appends, so the previous member's key must go first.
      key.clear();
      if (!string_into(key)) return fail(problem, "cadeia invalida");
      skip_blanks();
      if (pos_ >= text_.size() || text_[pos_] != ':') return fail(problem, "falta ':' depois da chave");
      ++pos_;
      skip_blanks();
      have_key = true;
    }
    if (pos_ >= text_.size()) return fail(problem, "o texto termina antes do valor");
    // Counts containers as well as scalars, but not keys, and is checked before the value is read.
    if (doc.nodes_.size() >= limits_.values) return fail(problem, "valores demais");
    JsonDocument::Node node;
    if (have_key) {
      node.key_at = static_cast<std::uint32_t>(doc.strings_.size());
      node.key_size = static_cast<std::uint32_t>(key.size());
      doc.strings_ += key;
      have_key = false;
    }
    const char c = text_[pos_];
    bool opens = false;
    if (c == '{' || c == '[') {
      // With a depth of 64, a 65th nested bracket is refused even if it would be empty.
      if (open.size() >= limits_.depth) return fail(problem, "aninhamento fundo demais");
      node.kind = c == '{' ? JsonKind::Object : JsonKind::Array;
      ++pos_;
      opens = true;
    } else if (c == '"') {
      std::string text;
      if (!string_into(text)) return fail(problem, "cadeia invalida");
      node.kind = JsonKind::String;
      // Key and text share the buffer, the key first: {"a":"b"} leaves "ab", with the key at 0 and
      // the text at 1.
      node.text_at = static_cast<std::uint32_t>(doc.strings_.size());
      node.text_size = static_cast<std::uint32_t>(text.size());
      doc.strings_ += text;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      if (!number_into(node)) return fail(problem, "numero invalido");
    } else if (literal("true")) {
      node.kind = JsonKind::True;
    } else if (literal("false")) {
      node.kind = JsonKind::False;
    } else if (literal("null")) {
      node.kind = JsonKind::Null;
    } else {
      return fail(problem, "valor invalido");
    }
    const auto index = static_cast<std::int32_t>(doc.nodes_.size());
    // Checked after the offsets were narrowed to 32 bits, which is enough: none of them exceeds
    // the buffer's size, and a document that fails here is discarded.
    if (doc.strings_.size() > std::numeric_limits<std::uint32_t>::max()) return fail(problem, "texto grande demais");
    doc.nodes_.push_back(node);
    if (!open.empty()) {
      Open& parent = open.back();
      // Taken after the push_back, which may move every node; nothing is appended while this
      // reference is in use.
      JsonDocument::Node& p = doc.nodes_[static_cast<std::size_t>(parent.node)];
      // For [7,8] the array is node 0: the 7 becomes its first child as node 1, then the 8 is
      // linked as node 1's next, as node 2.
      if (parent.last < 0) {
        p.first = index;
      } else {
        doc.nodes_[static_cast<std::size_t>(parent.last)].next = index;
      }
      ++p.count;
      parent.last = index;
    }
    if (opens) {
      open.push_back(Open{index, -1});
      skip_blanks();
      const char close = node.kind == JsonKind::Object ? '}' : ']';
      // The only place where a container may close without a value before it. After a comma a
      // value or key is required, so [1,] and {"a":1,} are refused.
      if (pos_ < text_.size() && text_[pos_] == close) {
        ++pos_;
        open.pop_back();
      } else {
        continue;
      }
    }
    // After a value: a comma and the next one, or the ends of the containers it closes.
    for (;;) {
      skip_blanks();
      // The outermost value is complete, so only blanks may remain.
      if (open.empty()) {
        if (pos_ != text_.size()) return fail(problem, "texto depois do valor");
        return true;
      }
      const char close = doc.nodes_[static_cast<std::size_t>(open.back().node)].kind == JsonKind::Object ? '}' : ']';
      if (pos_ >= text_.size()) return fail(problem, "o texto termina dentro de um valor");
      if (text_[pos_] == ',') {
        ++pos_;
        break;
      }
      if (text_[pos_] != close) return fail(problem, "falta ',' ou o fim do valor");
      ++pos_;
      open.pop_back();
    }
  }
}

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, std::string* problem, JsonLimits limits) {
  JsonDocument doc;
  std::string why;
  JsonReader reader(text, limits);
  if (!reader.read(doc, why)) {
    if (problem != nullptr) *problem = why;
    return std::nullopt;
  }
  return doc;
}

JsonKind JsonValue::kind() const {
  // A missing value reports Null here as well; is() and is_null() tell it from a null that was
  // written.
  return missing() ? JsonKind::Null : doc_->nodes_[static_cast<std::size_t>(index_)].kind;
}

JsonValue JsonValue::operator[](std::string_view key) const {
  // A missing value or another kind yields a missing value, so lookups can be chained and tested
  // once at the end. The search walks the members in order, so its cost grows with their number.
  if (!is(JsonKind::Object)) return {};
  for (JsonValue m = first(); !m.missing(); m = m.next()) {
    if (m.key() == key) return m;
  }
  return {};
}

JsonValue JsonValue::first() const {
  if (missing()) return {};
  const std::int32_t f = doc_->nodes_[static_cast<std::size_t>(index_)].first;
  return f < 0 ? JsonValue() : JsonValue(doc_, f);
}

JsonValue JsonValue::next() const {
  if (missing()) return {};
  const std::int32_t n = doc_->nodes_[static_cast<std::size_t>(index_)].next;
  return n < 0 ? JsonValue() : JsonValue(doc_, n);
}

std::string_view JsonValue::key() const {
  if (missing()) return {};
  const JsonDocument::Node& n = doc_->nodes_[static_cast<std::size_t>(index_)];
  // A view into the document's buffer. It is empty for the root and for array elements, which
  // looks the same as a member whose key is "".
  return std::string_view(doc_->strings_).substr(n.key_at, n.key_size);
}

std::size_t JsonValue::size() const { return missing() ? 0 : doc_->nodes_[static_cast<std::size_t>(index_)].count; }

std::optional<bool> JsonValue::boolean() const {
  if (is(JsonKind::True)) return true;
  if (is(JsonKind::False)) return false;
  return std::nullopt;
}

std::optional<std::string_view> JsonValue::string() const {
  if (!is(JsonKind::String)) return std::nullopt;
  const JsonDocument::Node& n = doc_->nodes_[static_cast<std::size_t>(index_)];
  return std::string_view(doc_->strings_).substr(n.text_at, n.text_size);
}

std::optional<std::int64_t> JsonValue::integer() const {
  if (!is(JsonKind::Number)) return std::nullopt;
  const JsonDocument::Node& n = doc_->nodes_[static_cast<std::size_t>(index_)];
  // 1.0 and 1e3 were read with a fraction or exponent, so they give nothing here; number() has
  // their value.
  if (!n.integral) return std::nullopt;
  return n.integer;
}

std::optional<double> JsonValue::number() const {
  if (!is(JsonKind::Number)) return std::nullopt;
  // Integers have a double too, which may be rounded once they pass 2^53; integer() keeps them
  // exact.
  return doc_->nodes_[static_cast<std::size_t>(index_)].number;
}

std::string JsonValue::text() const {
  if (missing()) return "null";
  std::string out;
  // The containers being written, each with the child to write next.
  std::vector<JsonValue> open;
  JsonValue v = *this;
  for (;;) {
    // The top of the stack is the parent of v, so a key is written only for a member inside the
    // value asked for, not for that value's own key.
    if (!open.empty() && open.back().is(JsonKind::Object)) out += json_string(v.key()) + ":";
    bool descended = false;
    switch (v.kind()) {
      case JsonKind::Null: out += "null"; break;
      case JsonKind::True: out += "true"; break;
      case JsonKind::False: out += "false"; break;
      case JsonKind::String: out += json_string(*v.string()); break;
      case JsonKind::Number: {
        const JsonDocument::Node& n = v.doc_->nodes_[static_cast<std::size_t>(v.index_)];
        if (n.integral) {
          // Written from the integer, not the double, so all its digits survive.
          out += std::to_string(n.integer);
        } else if (std::isfinite(n.number)) {
          std::array<char, 32> d{};
          // Seventeen significant digits are enough to read the same double back, and the longest
          // such text fits the array.
          std::snprintf(d.data(), d.size(), "%.17g", n.number);
          out += d.data();
        } else {
          // JSON has no infinity: 1e400 reads as one and is written back as null.
          out += "null";
        }
        break;
      }
      case JsonKind::Array:
      case JsonKind::Object:
        out += v.is(JsonKind::Array) ? '[' : '{';
        if (v.size() != 0) {
          open.push_back(v);
          v = v.first();
          descended = true;
        } else {
          out += v.is(JsonKind::Array) ? ']' : '}';
        }
        break;
    }
    if (descended) continue;
    // Up to the first container with a child left, closing the others.
    for (;;) {
      // Tested before looking for a sibling, so that writing one element does not run on into
      // those after it.
      if (open.empty()) return out;
      JsonValue after = v.next();
      if (!after.missing()) {
        out += ',';
        v = after;
        break;
      }
      // The finished container becomes the current value again, so the next turn looks for its own
      // sibling: in [[1],2] closing the inner array leads on to the 2.
      v = open.back();
      open.pop_back();
      out += v.is(JsonKind::Array) ? ']' : '}';
    }
  }
}

}  // namespace z7::tool

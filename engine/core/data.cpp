// Strict JSON: no comments, no trailing commas, no NaN; nesting limited so that hostile input
// cannot exhaust the stack.
#include "engine/core/data.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/float_chars.h"

namespace engine {

namespace {
// The accessors return these by reference when a value is of another kind, so callers can read
// without checking the kind first.
const std::string kEmptyString;
const Data::List kEmptyList;
const Data::Table kEmptyTable;
constexpr int kMaxDepth = 64;

// A recursive-descent parser with pos_ as its cursor. A parsing method that fails returns false,
// and its callers pass that straight up, leaving pos_ near the fault for the line number. It holds
// just a view, so the text must outlive it.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<Data> Document(std::string* error) {
    Data value;
    SkipSpace();
    if (Value(value, 0)) {
      SkipSpace();
      // Only white space may follow the value: "1 2" fails here.
      if (pos_ == text_.size()) return value;
      Fail("unexpected text after the value");
    }
    if (error != nullptr) *error = "line " + std::to_string(Line()) + ": " + error_;
    return std::nullopt;
  }

 private:
  bool Fail(std::string what) {
    // The first message wins, since a caller may add a vaguer one on the way out, as the surrogate
    // check in String does after Hex4 has failed.
    if (error_.empty()) error_ = std::move(what);
    return false;
  }
  // Counts from the start of the text, which is affordable because it runs only when an error is
  // reported.
  int Line() const {
    int line = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i)
      if (text_[i] == '\n') ++line;
    return line;
  }
  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    // Near the end substr yields a shorter piece, which compares unequal. What follows the word is
    // not looked at: "truex" passes here, and the caller then refuses the x.
    if (text_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  bool Value(Data& out, int depth) {
    // The outermost value has depth 0, so 65 nested arrays pass if the innermost is empty; an item
    // inside that one would have depth 65 and fail.
    if (depth > kMaxDepth) return Fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    if (pos_ >= text_.size()) return Fail("unexpected end of input");
    const char c = text_[pos_];
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') {
      std::string s;
      if (!String(s)) return false;
      out = Data(std::move(s));
      return true;
    }
    if (Word("true")) {
      out = Data(true);
      return true;
    }
    if (Word("false")) {
      out = Data(false);
      return true;
    }
    if (Word("null")) {
      out = Data();
      return true;
    }
    // Anything not recognised above ends up here, which is why Number reports a missing value and
    // not a bad number.
    return Number(out);
  }

  bool Number(Data& out) {
    const std::size_t start = pos_;
    Take('-');
    // A leading zero stands alone: for "01" the number ends after the 0, and the caller refuses
    // the 1.
    if (Take('0')) {
    } else if (pos_ < text_.size() && text_[pos_] >= '1' && text_[pos_] <= '9') {
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    } else {
      pos_ = start;
      return Fail("expected a value");
    }
    if (Take('.')) {
      if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
        return Fail("expected a digit");
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
        return Fail("expected a digit");
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    double v = 0;
    const auto [end, ec] = FloatFromChars(text_.data() + start, text_.data() + pos_, v);
    // The conversion must use up exactly the characters scanned above. 1e999 fits the grammar but
    // no finite double, so it is refused.
    if (ec != std::errc() || end != text_.data() + pos_ || !std::isfinite(v)) return Fail("number out of range");
    out = Data(v);
    return true;
  }

  // Puts the high bits in the lead byte and six bits in each following one: 0x20AC becomes E2 82
  // AC. String refuses lone surrogates beforehand, and a joined pair reaches at most 0x10FFFF, so
  // four bytes are enough.
  static void AppendUtf8(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool Hex4(std::uint32_t& v) {
    // Checked once up front, so the loop can read four characters without testing for the end.
    if (pos_ + 4 > text_.size()) return Fail("bad \\u escape");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      v <<= 4;
      if (h >= '0' && h <= '9') v |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') v |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') v |= static_cast<std::uint32_t>(h - 'A' + 10);
      else return Fail("bad \\u escape");
    }
    return true;
  }

  bool String(std::string& out) {
    // Callers have already seen the quote at pos_, so it is skipped unchecked.
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= text_.size()) return Fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return Fail("unterminated string");
      const char e = text_[pos_++];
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
          std::uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {
            std::uint32_t low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000) return Fail("unpaired surrogate");
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            return Fail("unpaired surrogate");
          }
          AppendUtf8(cp, out);
          break;
        }
        default: return Fail(std::string("unknown escape \\") + e);
      }
    }
  }

  bool Array(Data& out, int depth) {
    ++pos_;
    Data::List items;
    SkipSpace();
    // The empty list is handled before the loop, so inside it a value must follow every comma and
    // "[1,]" fails.
    if (Take(']')) {
      out = Data(std::move(items));
      return true;
    }
    for (;;) {
      SkipSpace();
      Data item;
      if (!Value(item, depth + 1)) return false;
      items.push_back(std::move(item));
      SkipSpace();
      if (Take(']')) break;
      if (!Take(',')) return Fail("expected ',' or ']'");
    }
    out = Data(std::move(items));
    return true;
  }

  bool Object(Data& out, int depth) {
    ++pos_;
    Data::Table members;
    SkipSpace();
    if (Take('}')) {
      out = Data(std::move(members));
      return true;
    }
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a member name");
      std::string key;
      if (!String(key)) return false;
      for (const auto& m : members)
        if (m.first == key) return Fail("member \"" + key + "\" appears twice");
      SkipSpace();
      if (!Take(':')) return Fail("expected ':'");
      SkipSpace();
      Data value;
      if (!Value(value, depth + 1)) return false;
      // Appending keeps the members in the order of the input, and Write puts them out in that
      // same order.
      members.emplace_back(std::move(key), std::move(value));
      SkipSpace();
      if (Take('}')) break;
      if (!Take(',')) return Fail("expected ',' or '}'");
    }
    out = Data(std::move(members));
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

// Escapes quotes, backslashes and control characters and copies all other bytes unchanged, so
// String reads back the same bytes.
void WriteString(const std::string& s, std::string& out) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void Write(const Data& d, std::string& out) {
  if (d.IsNull()) {
    out += "null";
  } else if (d.IsBool()) {
    out += d.AsBool() ? "true" : "false";
  } else if (d.IsNumber()) {
    const double v = d.AsNumber();
    // This catches NaN as well; either kind of value reads back as null, not as a number.
    if (!std::isfinite(v)) {
      out += "null";  // JSON has no infinities
    } else {
      // The shortest exact form of a double takes at most 24 characters, as in
      // -2.2250738585072014e-308.
      char buffer[32];
      const auto [end, ec] = FloatToChars(buffer, buffer + sizeof buffer, v);  // shortest exact form
      out.append(buffer, ec == std::errc() ? end : buffer);
    }
  } else if (d.IsString()) {
    WriteString(d.AsString(), out);
  } else if (d.IsList()) {
    out += '[';
    bool first = true;
    for (const Data& item : d.AsList()) {
      if (!first) out += ',';
      first = false;
      Write(item, out);
    }
    out += ']';
  } else {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : d.AsTable()) {
      if (!first) out += ',';
      first = false;
      WriteString(key, out);
      out += ':';
      Write(value, out);
    }
    out += '}';
  }
}
}  // namespace

const std::string& Data::AsString() const { return IsString() ? std::get<std::string>(v_) : kEmptyString; }
const Data::List& Data::AsList() const { return IsList() ? std::get<List>(v_) : kEmptyList; }
const Data::Table& Data::AsTable() const { return IsTable() ? std::get<Table>(v_) : kEmptyTable; }

Data::List& Data::MutableList() {
  // A value of another kind is replaced by an empty list, and what it held is lost.
  if (!IsList()) v_ = List{};
  return std::get<List>(v_);
}

Data::Table& Data::MutableTable() {
  if (!IsTable()) v_ = Table{};
  return std::get<Table>(v_);
}

// Null means either that the member is missing or that this value is not a table; a member holding
// JSON null still gives a pointer.
const Data* Data::Find(std::string_view key) const {
  if (!IsTable()) return nullptr;
  for (const auto& [k, v] : std::get<Table>(v_))
    if (k == key) return &v;
  return nullptr;
}

// An existing member is overwritten in its place, so names stay unique and keep their order; a new
// one goes to the end. A value that is not a table becomes one first, losing its content.
Data& Data::Set(std::string key, Data value) {
  Table& table = MutableTable();
  for (auto& [k, v] : table)
    if (k == key) return v = std::move(value);
  table.emplace_back(std::move(key), std::move(value));
  return table.back().second;
}

// The error text is written only on failure, so a string passed in keeps its old content when
// parsing succeeds.
std::optional<Data> Data::Parse(std::string_view json, std::string* error) { return Parser(json).Document(error); }

std::string Data::ToJson() const {
  std::string out;
  Write(*this, out);
  return out;
}

}  // namespace engine

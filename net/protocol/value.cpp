/*
 * Implements a string-keyed table on a vector held in key order, plus the text form of the values
 * in it. Find, Set and Erase share one binary search, so each relies on the order that Set
 * preserves; the typed readers and Merge are built on those three. Tables can nest, which makes
 * printing and comparing them recursive.
 */
#include "net/protocol/value.h"

#include <algorithm>
#include <cstdio>

namespace net {

// The views point at string literals, so they never dangle. A number outside the enum, such as 11
// cast from a byte, matches no case and gives "unknown".
std::string_view ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Null: return "null";
    case ValueType::Bool: return "bool";
    case ValueType::Int: return "int";
    case ValueType::Float: return "float";
    case ValueType::Double: return "double";
    case ValueType::String: return "string";
    case ValueType::IntArray: return "int array";
    case ValueType::Vec3: return "vector";
    case ValueType::Quat: return "quaternion";
    case ValueType::Player: return "player";
    case ValueType::Table: return "table";
  }
  return "unknown";
}

namespace {
// Entries is deduced as a const or a mutable vector, so Find gets a const iterator while Set and
// Erase get one they can modify through. The result is the first entry whose key is not less than
// `key`, possibly end(), so callers must still check for equality.
template <class Entries>
auto LowerBound(Entries& entries, std::string_view key) {
  return std::lower_bound(entries.begin(), entries.end(), key,
                          [](const TableEntry& e, std::string_view k) { return e.key.compare(k) < 0; });
}
}  // namespace

// Defaulted here because the header defines Table while TableEntry is still incomplete, and the
// vector's members need the full type.
Table::Table() = default;
Table::Table(const Table& other) = default;
Table::Table(Table&& other) noexcept = default;
Table& Table::operator=(const Table& other) = default;
Table& Table::operator=(Table&& other) noexcept = default;
Table::~Table() = default;
std::size_t Table::Size() const { return entries_.size(); }
bool Table::Empty() const { return entries_.empty(); }

// Going through Set sorts the list, and for a repeated key the last value wins.
Table::Table(std::initializer_list<TableEntry> entries) {
  for (const TableEntry& e : entries) Set(e.key, e.value);
}

const Value* Table::Find(std::string_view key) const {
  auto it = LowerBound(entries_, key);
  return it != entries_.end() && it->key == key ? &it->value : nullptr;
}

void Table::Set(std::string_view key, Value value) {
  auto it = LowerBound(entries_, key);
  const bool found = it != entries_.end() && it->key == key;
  if (found) {
    it->value = std::move(value);
  } else {
    // Inserting at the lower bound keeps the order: with keys a and c, setting b lands before c.
    // Pointers obtained from Find may be invalid afterwards.
    entries_.insert(it, TableEntry{std::string(key), std::move(value)});
  }
}

bool Table::Erase(std::string_view key) {
  auto it = LowerBound(entries_, key);
  if (it == entries_.end() || it->key != key) return false;
  entries_.erase(it);
  return true;
}

// Merging {b=null,c=3} into {a=1,b=2} leaves {a=1,c=3}. Nested tables are replaced whole, not
// merged key by key.
void Table::Merge(const Table& delta) {
  for (const TableEntry& e : delta.entries_) {
    if (e.value.IsNull()) {
      Erase(e.key);
    } else {
      Set(e.key, e.value);
    }
  }
}

bool Table::operator==(const Table& other) const { return entries_ == other.entries_; }

// Types must match exactly: a float 3 read through GetInt gives the fallback, as does a stored
// null.
std::int32_t Table::GetInt(std::string_view key, std::int32_t fallback) const {
  const Value* v = Find(key);
  const std::int32_t* i = v ? v->As<std::int32_t>() : nullptr;
  return i ? *i : fallback;
}

float Table::GetFloat(std::string_view key, float fallback) const {
  const Value* v = Find(key);
  const float* f = v ? v->As<float>() : nullptr;
  return f ? *f : fallback;
}

bool Table::GetBool(std::string_view key, bool fallback) const {
  const Value* v = Find(key);
  const bool* b = v ? v->As<bool>() : nullptr;
  return b ? *b : fallback;
}

std::string Table::GetString(std::string_view key, std::string_view fallback) const {
  const Value* v = Find(key);
  const std::string* s = v ? v->As<std::string>() : nullptr;
  return s ? *s : std::string(fallback);
}

void Table::AppendUnsorted(TableEntry entry) { entries_.push_back(std::move(entry)); }

namespace {
// %g keeps six significant digits, so 16777217 prints as 1.67772e+07.
std::string Num(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", d);
  return buf;
}
}  // namespace

std::string Value::ToString() const {
  struct Printer {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "b:true" : "b:false"; }
    std::string operator()(std::int32_t i) const { return "i:" + std::to_string(i); }
    std::string operator()(float f) const { return "f:" + Num(f); }
    std::string operator()(double d) const { return "d:" + Num(d); }
    std::string operator()(const std::string& s) const { return "s:\"" + s + "\""; }
    std::string operator()(const std::vector<std::int32_t>& a) const {
      std::string out = "ia:[";
      for (std::size_t i = 0; i < a.size(); ++i) out += (i ? "," : "") + std::to_string(a[i]);
      return out + "]";
    }
    std::string operator()(const Vec3& v) const { return "v:(" + Num(v.x) + "," + Num(v.y) + "," + Num(v.z) + ")"; }
    std::string operator()(const Quat& q) const {
      return "q:(" + Num(q.w) + "," + Num(q.x) + "," + Num(q.y) + "," + Num(q.z) + ")";
    }
    std::string operator()(const PlayerRef& p) const { return "p:" + std::to_string(p.actor); }
    std::string operator()(const Table& t) const {
      std::string out = "{";
      bool first = true;
      for (const TableEntry& e : t.Entries()) {
        out += (first ? "" : ",") + e.key + "=" + e.value.ToString();
        first = false;
      }
      return out + "}";
    }
  };
  return std::visit(Printer{}, v_);
}

}  // namespace net

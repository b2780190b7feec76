/*
 * Turns members of a parsed data tree into typed values and keeps at most one error message. The
 * member getters share a path: Member finds the field, its kind and range are checked, and a
 * mismatch goes to Fail while a fallback or an empty list is returned. A returned fallback looks
 * just like a value from the file, so results mean something only while no error is recorded.
 * ExpectTable and ExpectList check a value's shape before its contents are read.
 */
#include "content/data_reader.h"

#include <cmath>
#include <limits>

namespace content {
namespace {

// The kind is tested first, so AsNumber is judged only for a real number; NaN and infinities are
// refused.
bool FiniteNumber(const engine::Data& d) { return d.IsNumber() && std::isfinite(d.AsNumber()); }

}  // namespace

void DataReader::Fail(std::string_view path, std::string_view problem) {
  // The first problem wins, because later ones are often only consequences of the fallback values
  // handed out after it.
  if (!error_.empty()) return;
  error_ = what_;
  error_ += ": ";
  if (!path.empty()) {
    error_ += path;
    error_ += ": ";
  }
  error_ += problem;
}

std::string DataReader::Join(std::string_view path, std::string_view key) {
  // An empty path stands for the root table, so the key "boxes" stays "boxes" without a leading
  // dot, while "boxes[2]" and "size" give "boxes[2].size".
  if (path.empty()) return std::string(key);
  std::string out(path);
  out += '.';
  out += key;
  return out;
}

std::string DataReader::Index(std::string_view path, std::size_t index) {
  std::string out(path);
  out += '[';
  out += std::to_string(index);
  out += ']';
  return out;
}

bool DataReader::ExpectTable(const engine::Data& value, std::string_view path,
                             std::initializer_list<std::string_view> known) {
  if (!value.IsTable()) {
    Fail(path, "expected an object");
    return false;
  }
  // Only surplus members are caught here; absent ones are left to the getters, which know what is
  // required.
  for (const auto& [key, member] : value.AsTable()) {
    bool found = false;
    for (std::string_view k : known) found = found || k == key;
    if (!found) {
      Fail(Join(path, key), "unknown field");
      return false;
    }
  }
  return true;
}

bool DataReader::ExpectList(const engine::Data& value, std::string_view path) {
  if (value.IsList()) return true;
  Fail(path, "expected a list");
  return false;
}

const engine::Data* DataReader::Member(const engine::Data& table, std::string_view path, std::string_view key,
                                       bool required) {
  // A value that is not a table is treated like one without the key, so an optional read of it
  // silently gives the fallback. Calling ExpectTable first is what reports the wrong shape.
  const engine::Data* member = table.IsTable() ? table.Find(key) : nullptr;
  if (member == nullptr && required) Fail(Join(path, key), "missing");
  return member;
}

std::string DataReader::String(const engine::Data& table, std::string_view path, std::string_view key, bool required,
                               std::string fallback) {
  const engine::Data* m = Member(table, path, key, required);
  if (m == nullptr) return fallback;
  if (!m->IsString()) {
    Fail(Join(path, key), "expected a string");
    return fallback;
  }
  return m->AsString();
}

double DataReader::Number(const engine::Data& table, std::string_view path, std::string_view key, bool required,
                          double fallback) {
  const engine::Data* m = Member(table, path, key, required);
  if (m == nullptr) return fallback;
  if (!FiniteNumber(*m)) {
    Fail(Join(path, key), "expected a number");
    return fallback;
  }
  return m->AsNumber();
}

int DataReader::Int(const engine::Data& table, std::string_view path, std::string_view key, bool required,
                    int fallback) {
  const engine::Data* m = Member(table, path, key, required);
  if (m == nullptr) return fallback;
  const double v = m->AsNumber(0.5);
  // The range is compared as a double before the cast, since converting a double that int can't
  // hold is undefined behaviour. 3.0 passes and gives 3; 3.5 is refused.
  if (!FiniteNumber(*m) || v != std::floor(v) || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max()) {
    Fail(Join(path, key), "expected an integer");
    return fallback;
  }
  return static_cast<int>(v);
}

bool DataReader::Bool(const engine::Data& table, std::string_view path, std::string_view key, bool fallback) {
  const engine::Data* m = Member(table, path, key, false);
  if (m == nullptr) return fallback;
  if (!m->IsBool()) {
    Fail(Join(path, key), "expected true or false");
    return fallback;
  }
  return m->AsBool();
}

engine::Vec3 DataReader::Vec3(const engine::Data& table, std::string_view path, std::string_view key, bool required,
                              engine::Vec3 fallback) {
  const engine::Data* m = Member(table, path, key, required);
  if (m == nullptr) return fallback;
  // The size is tested before the elements are indexed, and the short-circuit keeps a shorter list
  // from being read past its end.
  if (!m->IsList() || m->AsList().size() != 3 || !FiniteNumber(m->AsList()[0]) || !FiniteNumber(m->AsList()[1]) ||
      !FiniteNumber(m->AsList()[2])) {
    Fail(Join(path, key), "expected 3 numbers");
    return fallback;
  }
  const auto& l = m->AsList();
  return {static_cast<float>(l[0].AsNumber()), static_cast<float>(l[1].AsNumber()),
          static_cast<float>(l[2].AsNumber())};
}

engine::Color DataReader::Color(const engine::Data& table, std::string_view path, std::string_view key, bool required,
                                engine::Color fallback) {
  const engine::Data* m = Member(table, path, key, required);
  if (m == nullptr) return fallback;
  // The shape test also bounds the loop below: with more than 4 channels it would write past c.
  const bool shape = m->IsList() && (m->AsList().size() == 3 || m->AsList().size() == 4);
  bool ok = shape;
  // Alpha starts at 1, so a list of three such as [1, 0.5, 0] gives the opaque colour (1, 0.5, 0,
  // 1).
  float c[4] = {0, 0, 0, 1};
  if (shape) {
    for (std::size_t i = 0; i < m->AsList().size(); ++i) {
      const engine::Data& channel = m->AsList()[i];
      ok = ok && FiniteNumber(channel) && channel.AsNumber() >= 0 && channel.AsNumber() <= 1;
      c[i] = static_cast<float>(channel.AsNumber());
    }
  }
  if (!ok) {
    Fail(Join(path, key), "expected 3 or 4 numbers from 0 to 1");
    return fallback;
  }
  return {c[0], c[1], c[2], c[3]};
}

// The caller provides room for count floats. On failure out may be partly overwritten: a bad
// second element of three leaves out[0] and out[1] written and out[2] untouched.
bool DataReader::Numbers(const engine::Data& value, std::string_view path, std::size_t count, float* out) {
  bool ok = value.IsList() && value.AsList().size() == count;
  for (std::size_t i = 0; ok && i < count; ++i) {
    ok = FiniteNumber(value.AsList()[i]);
    out[i] = static_cast<float>(value.AsList()[i].AsNumber());
  }
  if (!ok) Fail(path, "expected " + std::to_string(count) + " numbers");
  return ok;
}

std::vector<std::string> DataReader::Strings(const engine::Data& table, std::string_view path, std::string_view key,
                                             bool required) {
  std::vector<std::string> out;
  const engine::Data::List& list = List(table, path, key, required);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // One bad element drops the whole list, so callers don't get a shortened one.
    if (!list[i].IsString()) {
      Fail(Index(Join(path, key), i), "expected a string");
      return {};
    }
    out.push_back(list[i].AsString());
  }
  return out;
}

const engine::Data::List& DataReader::List(const engine::Data& table, std::string_view path, std::string_view key,
                                           bool required) {
  const engine::Data* m = Member(table, path, key, required);
  // The result is a reference, so the fallback has to be an object that outlives the call; empty_
  // lasts only as long as this reader.
  if (m == nullptr) return empty_;
  if (!m->IsList()) {
    Fail(Join(path, key), "expected a list");
    return empty_;
  }
  return m->AsList();
}

}  // namespace content

#pragma once
// Typed values carried by properties, remote-call arguments, creation data and state samples.
// A value is one of: null, bool, int32, float, double, string, int32 array, 3-vector,
// quaternion, player reference (an actor number) or a nested table.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace net {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

struct Quat {
  float w = 1, x = 0, y = 0, z = 0;
  bool operator==(const Quat&) const = default;
};

// A player named by actor number, so that it resolves to the same player on every peer.
struct PlayerRef {
  std::int32_t actor = 0;
  bool operator==(const PlayerRef&) const = default;
};

enum class ValueType : std::uint8_t {
  Null = 0,
  Bool = 1,
  Int = 2,
  Float = 3,
  Double = 4,
  String = 5,
  IntArray = 6,
  Vec3 = 7,
  Quat = 8,
  Player = 9,
  Table = 10,
};
std::string_view ValueTypeName(ValueType type);

class Value;
struct TableEntry;

// String keys to values, kept sorted by key. A table used as a change (a delta) may hold null
// values: merging it removes those keys.
class Table {
 public:
  Table();
  Table(std::initializer_list<TableEntry> entries);
  Table(const Table& other);
  Table(Table&& other) noexcept;
  Table& operator=(const Table& other);
  Table& operator=(Table&& other) noexcept;
  ~Table();

  const Value* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Sets one key (a null value is kept, as a removal for a later Merge).
  void Set(std::string_view key, Value value);
  bool Erase(std::string_view key);
  // Applies `delta`: every key is overwritten, null removes it.
  void Merge(const Table& delta);

  std::size_t Size() const;
  bool Empty() const;
  const std::vector<TableEntry>& Entries() const { return entries_; }
  bool operator==(const Table& other) const;

  // Convenience readers: the fallback when the key is missing or of another type.
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  bool GetBool(std::string_view key, bool fallback = false) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;

  // Keeps entries in the given order (the codec sorts and rejects duplicates itself).
  void AppendUnsorted(TableEntry entry);

 private:
  std::vector<TableEntry> entries_;  // sorted by key
};

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int32_t, float, double, std::string,
                               std::vector<std::int32_t>, Vec3, Quat, PlayerRef, Table>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : v_(v) {}
  Value(std::int32_t v) : v_(v) {}
  Value(float v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::vector<std::int32_t> v) : v_(std::move(v)) {}
  Value(Vec3 v) : v_(v) {}
  Value(Quat v) : v_(v) {}
  Value(PlayerRef v) : v_(v) {}
  Value(Table v) : v_(std::move(v)) {}

  ValueType Type() const { return static_cast<ValueType>(v_.index()); }
  bool IsNull() const { return Type() == ValueType::Null; }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(v_);
  }
  // nullptr when the value holds another type.
  template <class T>
  const T* As() const {
    return std::get_if<T>(&v_);
  }
  template <class T>
  T* As() {
    return std::get_if<T>(&v_);
  }

  const Storage& Raw() const { return v_; }
  bool operator==(const Value& other) const { return v_ == other.v_; }
  // A short readable form for logs and tools ("i:5", "s:\"abc\"", "{a=i:1}").
  std::string ToString() const;

 private:
  Storage v_;
};

struct TableEntry {
  std::string key;
  Value value;
  bool operator==(const TableEntry&) const = default;
};

using ValueList = std::vector<Value>;

}  // namespace net

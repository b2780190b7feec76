#pragma once
// A JSON-like value tree: what templates, maps and weapon tables are written in.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Data {
 public:
  using List = std::vector<Data>;
  using Table = std::vector<std::pair<std::string, Data>>;  // keeps the written order

  Data() = default;
  Data(std::nullptr_t) {}
  Data(bool b) : v_(b) {}
  Data(double d) : v_(d) {}
  Data(int i) : v_(static_cast<double>(i)) {}
  Data(std::string s) : v_(std::move(s)) {}
  Data(const char* s) : v_(std::string(s)) {}
  Data(List l) : v_(std::move(l)) {}
  Data(Table t) : v_(std::move(t)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsBool() const { return std::holds_alternative<bool>(v_); }
  bool IsNumber() const { return std::holds_alternative<double>(v_); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsList() const { return std::holds_alternative<List>(v_); }
  bool IsTable() const { return std::holds_alternative<Table>(v_); }

  bool AsBool(bool fallback = false) const { return IsBool() ? std::get<bool>(v_) : fallback; }
  double AsNumber(double fallback = 0) const { return IsNumber() ? std::get<double>(v_) : fallback; }
  const std::string& AsString() const;
  const List& AsList() const;
  const Table& AsTable() const;
  List& MutableList();
  Table& MutableTable();

  // Member of a table, or nullptr.
  const Data* Find(std::string_view key) const;
  Data& Set(std::string key, Data value);

  // Strict JSON; returns nullopt and sets `error` ("line 3: expected ','") on bad input.
  // Nesting deeper than 64 levels is refused.
  [[nodiscard]] static std::optional<Data> Parse(std::string_view json, std::string* error = nullptr);
  std::string ToJson() const;

 private:
  std::variant<std::monostate, bool, double, std::string, List, Table> v_;
};

}  // namespace engine

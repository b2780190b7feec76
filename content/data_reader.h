#pragma once
// Reads typed fields out of a parsed data file and remembers the first problem with its path
// inside the file ("boxes[2].size: expected 3 numbers"). Readers keep going after an error so
// that the calling code stays linear; the caller checks Ok() once at the end.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/data.h"
#include "engine/math/types.h"

namespace content {

class DataReader {
 public:
  // `what` names the file (or other source) in the error text.
  explicit DataReader(std::string what) : what_(std::move(what)) {}

  bool Ok() const { return error_.empty(); }
  // "<what>: <path>: <problem>", or empty.
  const std::string& Error() const { return error_; }
  void Fail(std::string_view path, std::string_view problem);

  // A table's members must be among `known`; a misspelt key is an error, not a silent default.
  bool ExpectTable(const engine::Data& value, std::string_view path, std::initializer_list<std::string_view> known);
  bool ExpectList(const engine::Data& value, std::string_view path);

  // Members of a table; `required` members that are missing are errors, others keep `fallback`.
  std::string String(const engine::Data& table, std::string_view path, std::string_view key, bool required,
                     std::string fallback = {});
  double Number(const engine::Data& table, std::string_view path, std::string_view key, bool required,
                double fallback = 0);
  int Int(const engine::Data& table, std::string_view path, std::string_view key, bool required, int fallback = 0);
  bool Bool(const engine::Data& table, std::string_view path, std::string_view key, bool fallback);
  engine::Vec3 Vec3(const engine::Data& table, std::string_view path, std::string_view key, bool required,
                    engine::Vec3 fallback = {0, 0, 0});
  engine::Color Color(const engine::Data& table, std::string_view path, std::string_view key, bool required,
                      engine::Color fallback = engine::Color::White());
  // A list of exactly `count` finite numbers into `out` (the value itself, not a member).
  bool Numbers(const engine::Data& value, std::string_view path, std::size_t count, float* out);
  std::vector<std::string> Strings(const engine::Data& table, std::string_view path, std::string_view key,
                                   bool required);
  // The member's list, or an empty one (with an error when required or not a list).
  const engine::Data::List& List(const engine::Data& table, std::string_view path, std::string_view key, bool required);

  static std::string Join(std::string_view path, std::string_view key);
  static std::string Index(std::string_view path, std::size_t index);

 private:
  const engine::Data* Member(const engine::Data& table, std::string_view path, std::string_view key, bool required);

  std::string what_;
  std::string error_;
  const engine::Data::List empty_;
};

}  // namespace content

#pragma once
// Byte-level encoding: little-endian fixed-width numbers, LEB128 lengths and counts, typed values.
// The reader never reads past its end and never allocates more than the remaining input could
// describe; the first failure sticks and names its cause.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/value.h"

namespace net {

class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

  void U8(std::uint8_t v) { out_.push_back(v); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U64(std::uint64_t v);
  void F32(float v);
  void F64(double v);
  void VarU32(std::uint32_t v);
  void Str(std::string_view s, std::size_t maxBytes);
  void Bytes(std::span<const std::uint8_t> bytes);
  void Val(const Value& v) { Val(v, 0); }
  void Tab(const Table& t) { Tab(t, 0); }
  void Values(const ValueList& values, std::size_t maxCount);
  void Count(std::size_t n, std::size_t maxCount);
  std::size_t Size() const { return out_.size(); }

  // False once something did not fit its bound; the caller must not send the output then.
  [[nodiscard]] bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  void Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
  }

 private:
  void Val(const Value& v, int depth);
  void Tab(const Table& t, int depth);
  std::vector<std::uint8_t>& out_;
  std::string error_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : p_(in.data()), end_(in.data() + in.size()) {}

  std::uint8_t U8();
  bool Bool();
  std::uint16_t U16();
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint64_t U64();
  float F32();
  double F64();
  std::uint32_t VarU32();
  std::string Str(std::size_t maxBytes);
  // The string in place, checked like Str; valid as long as the input is.
  std::string_view StrView(std::size_t maxBytes);
  Value Val() { return Val(0); }
  Table Tab() { return Tab(0); }
  ValueList Values(std::size_t maxCount);
  // Checks a value list exactly as Values would read it, without building it.
  void SkipValues(std::size_t maxCount);
  // A count of elements that each take at least `minElementBytes` of the rest of the input.
  std::size_t Count(std::size_t maxCount, std::size_t minElementBytes = 1);

  [[nodiscard]] bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  void Fail(std::string why);
  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - p_); }
  [[nodiscard]] bool AtEnd() const { return p_ == end_; }

 private:
  bool Need(std::size_t n);
  void Skip(std::size_t n);
  Value Val(int depth);
  Table Tab(int depth);
  void SkipVal(int depth);
  void SkipTab(int depth);
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::string error_;
};

// Bytes the table takes on the wire (0 when it cannot be encoded at all).
std::size_t EncodedSize(const Table& table);

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates).
[[nodiscard]] bool IsValidUtf8(std::string_view s);

}  // namespace net

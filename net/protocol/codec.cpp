/*
 * Turns typed values into message bytes and back, with fixed-width numbers low byte first and
 * lengths in 7-bit groups. Writer appends to a byte vector, while Reader moves p_ towards end_. On
 * both sides Val and Tab call each other for nested tables and pass the depth along. Bad data is
 * recorded as an error, so callers can run a whole sequence and check Ok() afterwards. A change to
 * the format has to be made in the writer, the reader and the Skip methods together.
 */
#include "net/protocol/codec.h"

#include <cmath>
#include <cstring>

#include "net/protocol/limits.h"

namespace net {
namespace {

// The bits of a number as another type of the same size (std::bit_cast, which not every
// standard library of the targets has).
template <class To, class From>
To SameBits(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  // Copying the bytes is the defined way to do this; reading through a cast pointer would break
  // the aliasing rules.
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace

// ---------------------------------------------------------------- writer

void Writer::U16(std::uint16_t v) {
  U8(static_cast<std::uint8_t>(v));
  U8(static_cast<std::uint8_t>(v >> 8));
}

void Writer::U32(std::uint32_t v) {
  // Shifting makes the byte order independent of the host: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::U64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::F32(float v) {
  // Reader refuses NaN and infinities, so they are caught here, before the message leaves.
  if (!std::isfinite(v)) Fail("non-finite number");
  U32(SameBits<std::uint32_t>(v));
}

void Writer::F64(double v) {
  if (!std::isfinite(v)) Fail("non-finite number");
  U64(SameBits<std::uint64_t>(v));
}

void Writer::VarU32(std::uint32_t v) {
  // Seven bits per byte, lowest first, with the top bit meaning that more follow: 300 goes out as
  // AC 02 (low bits 2C plus 80, then 300 >> 7 = 2).
  while (v >= 0x80) {
    U8(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  U8(static_cast<std::uint8_t>(v));
}

void Writer::Count(std::size_t n, std::size_t maxCount) {
  if (n > maxCount) Fail("too many elements: " + std::to_string(n) + " > " + std::to_string(maxCount));
  // A count over its bound goes out as 0, so the caller must then write no elements, as Tab and
  // Values do.
  VarU32(static_cast<std::uint32_t>(n > maxCount ? 0 : n));
}

void Writer::Str(std::string_view s, std::size_t maxBytes) {
  if (s.size() > maxBytes) {
    Fail("string longer than " + std::to_string(maxBytes) + " bytes");
    VarU32(0);
    return;
  }
  if (!IsValidUtf8(s)) Fail("string is not UTF-8");
  VarU32(static_cast<std::uint32_t>(s.size()));
  out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::Bytes(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

void Writer::Val(const Value& v, int depth) {
  // The type byte comes first and tells the reader which payload follows; a null value is this
  // byte alone.
  U8(static_cast<std::uint8_t>(v.Type()));
  struct Visitor {
    Writer& w;
    int depth;
    void operator()(std::monostate) const {}
    void operator()(bool b) const { w.Bool(b); }
    void operator()(std::int32_t i) const { w.I32(i); }
    void operator()(float f) const { w.F32(f); }
    void operator()(double d) const { w.F64(d); }
    void operator()(const std::string& s) const { w.Str(s, limits::kMaxStringBytes); }
    void operator()(const std::vector<std::int32_t>& a) const {
      w.Count(a.size(), limits::kMaxIntArray);
      if (a.size() <= limits::kMaxIntArray)
        for (std::int32_t i : a) w.I32(i);
    }
    void operator()(const Vec3& v) const {
      w.F32(v.x);
      w.F32(v.y);
      w.F32(v.z);
    }
    void operator()(const Quat& q) const {
      w.F32(q.w);
      w.F32(q.x);
      w.F32(q.y);
      w.F32(q.z);
    }
    void operator()(const PlayerRef& p) const { w.I32(p.actor); }
    // Only tables add to the depth: one directly in a value list, where Val starts at 0, is at
    // depth 1.
    void operator()(const Table& t) const { w.Tab(t, depth + 1); }
  };
  std::visit(Visitor{*this, depth}, v.Raw());
}

void Writer::Tab(const Table& t, int depth) {
  if (depth > limits::kMaxDepth) {
    Fail("tables nested deeper than " + std::to_string(limits::kMaxDepth));
    VarU32(0);
    return;
  }
  Count(t.Size(), limits::kMaxTableEntries);
  if (t.Size() > limits::kMaxTableEntries) return;
  // Nothing is sorted here: entries go out in the order the table holds them, and Reader::Tab
  // refuses keys that are not strictly ascending.
  for (const TableEntry& e : t.Entries()) {
    Str(e.key, limits::kMaxNameBytes);
    Val(e.value, depth);
  }
}

void Writer::Values(const ValueList& values, std::size_t maxCount) {
  Count(values.size(), maxCount);
  if (values.size() > maxCount) return;
  for (const Value& v : values) Val(v, 0);
}

// ---------------------------------------------------------------- reader

void Reader::Fail(std::string why) {
  // The first error is kept because later ones merely follow from it. From then on Need refuses
  // each read, so the readers return zeros or empty values.
  if (error_.empty()) error_ = std::move(why);
  p_ = end_;
}

bool Reader::Need(std::size_t n) {
  if (!error_.empty()) return false;
  if (Remaining() < n) {
    Fail("truncated");
    return false;
  }
  return true;
}

std::uint8_t Reader::U8() {
  if (!Need(1)) return 0;
  return *p_++;
}

bool Reader::Bool() {
  std::uint8_t b = U8();
  // After a failed read U8 gives 0, which passes this test, so the result is false and the earlier
  // error stands.
  if (b > 1) Fail("bad bool");
  return b == 1;
}

std::uint16_t Reader::U16() {
  if (!Need(2)) return 0;
  std::uint16_t v = static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
  p_ += 2;
  return v;
}

std::uint32_t Reader::U32() {
  if (!Need(4)) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
  p_ += 4;
  return v;
}

std::uint64_t Reader::U64() {
  if (!Need(8)) return 0;
  std::uint64_t v = 0;
  // The cast must come before the shift: a byte promotes to int, which is too narrow for shifts of
  // up to 56.
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
  p_ += 8;
  return v;
}

float Reader::F32() {
  float f = SameBits<float>(U32());
  if (!std::isfinite(f)) {
    Fail("non-finite number");
    return 0;
  }
  return f;
}

double Reader::F64() {
  double d = SameBits<double>(U64());
  if (!std::isfinite(d)) {
    Fail("non-finite number");
    return 0;
  }
  return d;
}

std::uint32_t Reader::VarU32() {
  std::uint32_t v = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (!Need(1)) return 0;
    std::uint8_t b = *p_++;
    // The fifth byte has room for only the top 4 bits of the 32, and the mask also catches its
    // continuation bit, so no sixth byte is accepted. FF FF FF FF 0F is the largest value.
    if (shift == 28 && (b & 0xF0) != 0) {
      Fail("bad length");
      return 0;
    }
    v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return v;
  }
  Fail("bad length");
  return 0;
}

std::size_t Reader::Count(std::size_t maxCount, std::size_t minElementBytes) {
  std::uint32_t n = VarU32();
  if (!Ok()) return 0;
  if (n > maxCount) {
    Fail("count " + std::to_string(n) + " over its bound " + std::to_string(maxCount));
    return 0;
  }
  // Checked before callers allocate, so a short message cannot ask for a huge container: with 10
  // bytes left and 4-byte elements, a count of 3 fails. Dividing avoids an overflow that
  // multiplying could cause.
  if (minElementBytes > 0 && n > Remaining() / minElementBytes) {
    Fail("truncated");
    return 0;
  }
  return n;
}

void Reader::Skip(std::size_t n) {
  if (Need(n)) p_ += n;
}

// The view points into the input bytes and is valid only as long as they are; Str makes a copy.
std::string_view Reader::StrView(std::size_t maxBytes) {
  std::uint32_t n = VarU32();
  if (!Ok()) return {};
  if (n > maxBytes) {
    Fail("string of " + std::to_string(n) + " bytes over its bound " + std::to_string(maxBytes));
    return {};
  }
  if (!Need(n)) return {};
  std::string_view s(reinterpret_cast<const char*>(p_), n);
  p_ += n;
  if (!IsValidUtf8(s)) {
    Fail("string is not UTF-8");
    return {};
  }
  return s;
}

std::string Reader::Str(std::size_t maxBytes) { return std::string(StrView(maxBytes)); }

Value Reader::Val(int depth) {
  const std::uint8_t tag = U8();
  // The 0 from a failed read must not be taken for a type.
  if (!Ok()) return {};
  switch (static_cast<ValueType>(tag)) {
    case ValueType::Null: return {};
    case ValueType::Bool: return Value(Bool());
    case ValueType::Int: return Value(I32());
    case ValueType::Float: return Value(F32());
    case ValueType::Double: return Value(F64());
    case ValueType::String: return Value(Str(limits::kMaxStringBytes));
    case ValueType::IntArray: {
      // Count has already made sure that 4 * n bytes remain, so the loop cannot run short.
      std::size_t n = Count(limits::kMaxIntArray, 4);
      std::vector<std::int32_t> a(n);
      for (std::size_t i = 0; i < n; ++i) a[i] = I32();
      return Value(std::move(a));
    }
    case ValueType::Vec3: {
      Vec3 v;
      v.x = F32();
      v.y = F32();
      v.z = F32();
      return Value(v);
    }
    case ValueType::Quat: {
      Quat q;
      q.w = F32();
      q.x = F32();
      q.y = F32();
      q.z = F32();
      return Value(q);
    }
    case ValueType::Player: return Value(PlayerRef{I32()});
    case ValueType::Table: return Value(Tab(depth + 1));
  }
  // Reached only by a tag that matches no case above, since each case returns.
  Fail("unknown value type " + std::to_string(tag));
  return {};
}

Table Reader::Tab(int depth) {
  Table t;
  // Tested before anything is read, which bounds how deep Val and Tab can recurse on nested input.
  if (depth > limits::kMaxDepth) {
    Fail("tables nested deeper than " + std::to_string(limits::kMaxDepth));
    return t;
  }
  // Each entry is at least a one-byte key length and a one-byte type.
  std::size_t n = Count(limits::kMaxTableEntries, 2);
  std::string previous;
  for (std::size_t i = 0; i < n && Ok(); ++i) {
    std::string key = Str(limits::kMaxNameBytes);
    Value value = Val(depth);
    if (!Ok()) break;
    // The writer emits keys in sorted order; anything else (duplicates included) is malformed.
    if (i > 0 && key <= previous) {
      Fail("table keys not in order or repeated");
      break;
    }
    // Copied before the next line moves the key away.
    previous = key;
    t.AppendUnsorted(TableEntry{std::move(key), std::move(value)});
  }
  return t;
}

ValueList Reader::Values(std::size_t maxCount) {
  std::size_t n = Count(maxCount, 1);
  ValueList out;
  out.reserve(n);
  for (std::size_t i = 0; i < n && Ok(); ++i) out.push_back(Val(0));
  return out;
}

// Follows Val's rules without building the value. Bools, floats and strings are still read because
// their content can be invalid; for an int or a player any 4 bytes will do, so those are stepped
// over.
void Reader::SkipVal(int depth) {
  const std::uint8_t tag = U8();
  if (!Ok()) return;
  switch (static_cast<ValueType>(tag)) {
    case ValueType::Null: return;
    case ValueType::Bool: Bool(); return;
    case ValueType::Int: Skip(4); return;
    case ValueType::Float: F32(); return;
    case ValueType::Double: F64(); return;
    case ValueType::String: StrView(limits::kMaxStringBytes); return;
    // A failed Count gives 0, and Skip then does nothing because the error is already set.
    case ValueType::IntArray: Skip(4 * Count(limits::kMaxIntArray, 4)); return;
    case ValueType::Vec3:
      for (int i = 0; i < 3; ++i) F32();
      return;
    case ValueType::Quat:
      for (int i = 0; i < 4; ++i) F32();
      return;
    case ValueType::Player: Skip(4); return;
    case ValueType::Table: SkipTab(depth + 1); return;
  }
  Fail("unknown value type " + std::to_string(tag));
}

void Reader::SkipTab(int depth) {
  if (depth > limits::kMaxDepth) {
    Fail("tables nested deeper than " + std::to_string(limits::kMaxDepth));
    return;
  }
  std::size_t n = Count(limits::kMaxTableEntries, 2);
  // A view is enough here, since the keys stay in the input bytes while the loop runs.
  std::string_view previous;
  for (std::size_t i = 0; i < n && Ok(); ++i) {
    const std::string_view key = StrView(limits::kMaxNameBytes);
    SkipVal(depth);
    if (!Ok()) break;
    if (i > 0 && key <= previous) {
      Fail("table keys not in order or repeated");
      break;
    }
    previous = key;
  }
}

void Reader::SkipValues(std::size_t maxCount) {
  std::size_t n = Count(maxCount, 1);
  for (std::size_t i = 0; i < n && Ok(); ++i) SkipVal(0);
}

// Encodes into a scratch buffer to measure. A result of 0 means the table cannot be encoded; an
// empty table gives 1, for its count byte.
std::size_t EncodedSize(const Table& table) {
  std::vector<std::uint8_t> bytes;
  Writer w(bytes);
  w.Tab(table);
  return w.Ok() ? bytes.size() : 0;
}

bool IsValidUtf8(std::string_view s) {
  // Unsigned, because plain char may be signed and bytes from 0x80 up would then compare as
  // negative.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int len;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Comes before the loop so that a sequence cut off at the end is not read past it.
    if (end - p < len) return false;
    for (int i = 1; i < len; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      // Each continuation byte adds 6 bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses a character written in more bytes than it needs, such as C0 80 for 0, so each
    // character has one accepted spelling.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
    // Surrogate halves and numbers past the end of Unicode are not characters, even when the bytes
    // are well formed.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += len;
  }
  return true;
}

}  // namespace net

/*
 * Turns message structs into wire bytes and back by handing an encoding or decoding adapter to the
 * struct's own Fields function. EncodeVariant writes the type byte and then the fields.
 * DecodeVariant reads the type byte, picks the matching struct and accepts it once the input is
 * used up without error. State samples have a shorter path: ReadStateInPlace checks one without
 * building its values, and WriteStateSample copies those values behind a new header. Batches are
 * framed by hand, begun with BeginStateBatch, filled by AppendToStateBatch and split again by
 * ReadStateBatch, because StateBatch belongs to neither message variant.
 */
#include "net/protocol/messages.h"

#include "net/protocol/codec.h"

namespace net {
namespace {

// The two directions of the codec share each message's field list.
class EncodeIo {
 public:
  explicit EncodeIo(Writer& w) : w_(w) {}
  void U8(std::uint8_t v) { w_.U8(v); }
  void Bool(bool v) { w_.Bool(v); }
  void U16(std::uint16_t v) { w_.U16(v); }
  void U32(std::uint32_t v) { w_.U32(v); }
  void I32(std::int32_t v) { w_.I32(v); }
  void F32(float v) { w_.F32(v); }
  void F64(double v) { w_.F64(v); }
  void Reason(CloseReason r) { w_.U16(static_cast<std::uint16_t>(r)); }
  void Str(const std::string& s, std::size_t max) { w_.Str(s, max); }
  void Name(const std::string& s) { w_.Str(s, limits::kMaxNameBytes); }
  void Names(const std::vector<std::string>& names, std::size_t max) {
    w_.Count(names.size(), max);
    // An oversized list writes none of its elements; Count has already been given the bound to
    // judge.
    if (names.size() <= max)
      for (const std::string& n : names) Name(n);
  }
  void I32s(const std::vector<std::int32_t>& v, std::size_t max) {
    w_.Count(v.size(), max);
    if (v.size() <= max)
      for (std::int32_t x : v) w_.I32(x);
  }
  void V3(const Vec3& v) {
    w_.F32(v.x);
    w_.F32(v.y);
    w_.F32(v.z);
  }
  // The order w, x, y, z is the wire order and has to stay the same in DecodeIo::Q.
  void Q(const Quat& q) {
    w_.F32(q.w);
    w_.F32(q.x);
    w_.F32(q.y);
    w_.F32(q.z);
  }
  void Tab(const Table& t) { w_.Tab(t); }
  void Values(const ValueList& v) { w_.Values(v, limits::kMaxArguments); }
  // The bound is unused when writing; the parameter exists so that one Fields body compiles
  // against both adapters.
  template <class E>
  void Enum(E e, int /*max*/) {
    w_.U8(static_cast<std::uint8_t>(e));
  }
  template <class R>
  void Record(const R& r) {
    R::Fields(r, *this);
  }
  template <class R>
  void Records(const std::vector<R>& rs, std::size_t max) {
    w_.Count(rs.size(), max);
    if (rs.size() <= max)
      for (const R& r : rs) Record(r);
  }
  // Pads the hello so that the relay's first answer is never larger than what it was sent.
  void Padding() {
    // The extra 1 is the pad count itself, which fits one LEB128 byte because it stays below 128.
    // With 20 bytes written, size is 21, pad is 27 and the total is 20 + 1 + 27 = 48. The size
    // includes the type byte, so padding must stay the last field of the hello.
    std::size_t size = w_.Size() + 1;
    std::size_t pad = size < limits::kMinHelloBytes ? limits::kMinHelloBytes - size : 0;
    w_.VarU32(static_cast<std::uint32_t>(pad));
    for (std::size_t i = 0; i < pad; ++i) w_.U8(0);
  }

 private:
  Writer& w_;
};

// Offers the same method names as EncodeIo but takes references to fill. Values stored after a
// failure mean nothing, since DecodeAlternative drops the message unless the reader is still Ok.
class DecodeIo {
 public:
  explicit DecodeIo(Reader& r) : r_(r) {}
  void U8(std::uint8_t& v) { v = r_.U8(); }
  void Bool(bool& v) { v = r_.Bool(); }
  void U16(std::uint16_t& v) { v = r_.U16(); }
  void U32(std::uint32_t& v) { v = r_.U32(); }
  void I32(std::int32_t& v) { v = r_.I32(); }
  void F32(float& v) { v = r_.F32(); }
  void F64(double& v) { v = r_.F64(); }
  // Any code reads, including those of a newer relay: its range still tells what kind it is.
  void Reason(CloseReason& r) { r = static_cast<CloseReason>(r_.U16()); }
  void Str(std::string& s, std::size_t max) { s = r_.Str(max); }
  void Name(std::string& s) { s = r_.Str(limits::kMaxNameBytes); }
  void Names(std::vector<std::string>& names, std::size_t max) {
    std::size_t n = r_.Count(max, 1);
    names.resize(n);
    for (std::size_t i = 0; i < n && r_.Ok(); ++i) Name(names[i]);
  }
  void I32s(std::vector<std::int32_t>& v, std::size_t max) {
    // Each number takes 4 bytes, so 10 remaining bytes can describe at most 2 of them; the check
    // comes before the resize to keep a forged count from reserving memory.
    std::size_t n = r_.Count(max, 4);
    v.resize(n);
    for (std::size_t i = 0; i < n && r_.Ok(); ++i) v[i] = r_.I32();
  }
  void V3(Vec3& v) {
    v.x = r_.F32();
    v.y = r_.F32();
    v.z = r_.F32();
  }
  void Q(Quat& q) {
    q.w = r_.F32();
    q.x = r_.F32();
    q.y = r_.F32();
    q.z = r_.F32();
  }
  void Tab(Table& t) { t = r_.Tab(); }
  void Values(ValueList& v) { v = r_.Values(limits::kMaxArguments); }
  template <class E>
  void Enum(E& e, int max) {
    // The bound is the highest enumerator, so a new one also needs the number in Fields raised:
    // with RpcTarget's bound of 1, byte 2 fails.
    std::uint8_t v = r_.U8();
    if (v > max) r_.Fail("enumeration value " + std::to_string(v) + " out of range");
    e = static_cast<E>(v);
  }
  template <class R>
  void Record(R& r) {
    R::Fields(r, *this);
  }
  template <class R>
  void Records(std::vector<R>& rs, std::size_t max) {
    std::size_t n = r_.Count(max, 1);
    rs.resize(n);
    for (std::size_t i = 0; i < n && r_.Ok(); ++i) Record(rs[i]);
  }
  void Padding() {
    std::size_t n = r_.Count(limits::kMinHelloBytes, 1);
    for (std::size_t i = 0; i < n; ++i) r_.U8();
  }

 private:
  Reader& r_;
};

// Leaves `out` empty on failure, so a partly written message cannot be sent by mistake; `error` is
// untouched on success.
template <class Variant>
bool EncodeVariant(const Variant& message, std::vector<std::uint8_t>& out, std::string* error) {
  out.clear();
  Writer w(out);
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        w.U8(static_cast<std::uint8_t>(M::kType));
        EncodeIo io(w);
        M::Fields(m, io);
      },
      message);
  // Fields within their own bounds can still add up to too much: 128 table entries with 1024-byte
  // strings pass 64 KiB.
  if (w.Ok() && out.size() > limits::kMaxMessageBytes)
    w.Fail("message larger than " + std::to_string(limits::kMaxMessageBytes) + " bytes");
  if (!w.Ok()) {
    if (error) *error = w.Error();
    out.clear();
    return false;
  }
  return true;
}

// Walks the variant's alternatives at compile time until one has this type byte. True means the
// type was known, not that decoding worked: on broken fields `out` stays empty and the reader
// holds the cause. For ClientMessage, 13 ends at RpcTo, while 64 (Welcome) matches nothing and
// gives false.
template <class Variant, std::size_t I = 0>
bool DecodeAlternative(std::uint8_t type, Reader& r, std::optional<Variant>& out) {
  // Has to be `if constexpr`, since naming the alternative at an index past the last would not
  // compile.
  if constexpr (I < std::variant_size_v<Variant>) {
    using M = std::variant_alternative_t<I, Variant>;
    if (type == static_cast<std::uint8_t>(M::kType)) {
      M m;
      DecodeIo io(r);
      M::Fields(m, io);
      if (r.Ok()) out.emplace(std::in_place_index<I>, std::move(m));
      return true;
    }
    return DecodeAlternative<Variant, I + 1>(type, r, out);
  } else {
    return false;
  }
}

template <class Variant>
Decoded<Variant> DecodeVariant(std::span<const std::uint8_t> bytes) {
  Decoded<Variant> result;
  if (bytes.empty()) {
    result.error = "empty message";
    return result;
  }
  if (bytes.size() > limits::kMaxMessageBytes) {
    result.error = "message of " + std::to_string(bytes.size()) + " bytes over the bound";
    return result;
  }
  Reader r(bytes);
  const std::uint8_t type = r.U8();
  std::optional<Variant> message;
  if (!DecodeAlternative<Variant>(type, r, message)) {
    result.error = "unknown message type " + std::to_string(type);
    return result;
  }
  // Checked only after a clean read, so leftovers do not hide the real cause.
  if (r.Ok() && !r.AtEnd()) r.Fail(std::to_string(r.Remaining()) + " trailing bytes");
  if (!r.Ok()) {
    result.error = r.Error();
    return result;
  }
  result.message = std::move(message);
  return result;
}

}  // namespace

bool Encode(const ClientMessage& message, std::vector<std::uint8_t>& out, std::string* error) {
  return EncodeVariant(message, out, error);
}
bool Encode(const RelayMessage& message, std::vector<std::uint8_t>& out, std::string* error) {
  return EncodeVariant(message, out, error);
}
Decoded<ClientMessage> DecodeClientMessage(std::span<const std::uint8_t> bytes) {
  return DecodeVariant<ClientMessage>(bytes);
}
Decoded<RelayMessage> DecodeRelayMessage(std::span<const std::uint8_t> bytes) {
  return DecodeVariant<RelayMessage>(bytes);
}

std::string ReadStateInPlace(std::span<const std::uint8_t> bytes, StateView& out) {
  if (bytes.empty()) return "empty message";
  if (bytes.size() > limits::kMaxMessageBytes)
    return "message of " + std::to_string(bytes.size()) + " bytes over the bound";
  if (bytes[0] != static_cast<std::uint8_t>(MsgType::State)) return "not a state message";
  Reader r(bytes);
  r.U8();
  out.viewId = r.I32();
  out.sequence = r.U32();
  // Taken before SkipValues moves the reader. The header is 1 + 4 + 4 = 9 bytes, so a 20-byte
  // message has 11 remaining and the view starts at offset 9. `out` is filled even when the result
  // is an error.
  out.values = bytes.subspan(bytes.size() - r.Remaining());
  r.SkipValues(limits::kMaxArguments);
  if (r.Ok() && !r.AtEnd()) r.Fail(std::to_string(r.Remaining()) + " trailing bytes");
  return r.Ok() ? std::string() : r.Error();
}

// The order must match StateSample::Fields. The values are copied unchecked, so they should come
// from a successful ReadStateInPlace, and `out` must not be the buffer they view, as it is cleared
// first.
void WriteStateSample(std::int32_t sender, const StateView& state, double serverTime, std::vector<std::uint8_t>& out) {
  out.clear();
  Writer w(out);
  w.U8(static_cast<std::uint8_t>(MsgType::StateSample));
  w.I32(sender);
  w.I32(state.viewId);
  w.U32(state.sequence);
  w.F64(serverTime);
  w.Bytes(state.values);
}

namespace {
constexpr std::size_t kBatchHeaderBytes = 2;
constexpr std::size_t kBatchEntryHeaderBytes = 2;
// The count is a single byte, and ++batch[1] would wrap to 0 past this.
constexpr std::size_t kMaxBatchCount = 255;
}  // namespace

void BeginStateBatch(std::vector<std::uint8_t>& out) {
  out.clear();
  out.push_back(static_cast<std::uint8_t>(MsgType::StateBatch));
  out.push_back(0);
}

bool AppendToStateBatch(std::vector<std::uint8_t>& batch, std::span<const std::uint8_t> sample) {
  // The size test comes first so that batch[1] exists. An empty batch has room for a sample of
  // 1200 - 2 - 2 = 1196 bytes.
  if (batch.size() < kBatchHeaderBytes || batch[1] >= kMaxBatchCount ||
      batch.size() + kBatchEntryHeaderBytes + sample.size() > limits::kMaxStateBatchBytes)
    return false;
  // High byte first, unlike the little-endian codec: 300 is written as 1, 44. ReadStateBatch joins
  // them the same way.
  batch.push_back(static_cast<std::uint8_t>(sample.size() >> 8));
  batch.push_back(static_cast<std::uint8_t>(sample.size()));
  batch.insert(batch.end(), sample.begin(), sample.end());
  ++batch[1];
  return true;
}

std::size_t StateBatchCount(std::span<const std::uint8_t> batch) { return batch.size() < 2 ? 0 : batch[1]; }

// The spans view `bytes` and live no longer than it does. After an error `samples` may still hold
// the entries read before it.
std::string ReadStateBatch(std::span<const std::uint8_t> bytes, std::vector<std::span<const std::uint8_t>>& samples) {
  samples.clear();
  if (bytes.size() < kBatchHeaderBytes || bytes[0] != static_cast<std::uint8_t>(MsgType::StateBatch))
    return "not a state batch";
  if (bytes.size() > limits::kMaxStateBatchBytes) return "state batch over its bound";
  const std::size_t count = bytes[1];
  std::size_t at = kBatchHeaderBytes;
  for (std::size_t i = 0; i < count; ++i) {
    // `at` never passes the end, because each size is checked before it is added, so this unsigned
    // subtraction cannot wrap.
    if (bytes.size() - at < kBatchEntryHeaderBytes) return "state batch cut short";
    const std::size_t size = (std::size_t{bytes[at]} << 8) | bytes[at + 1];
    at += kBatchEntryHeaderBytes;
    if (size == 0 || bytes.size() - at < size) return "state batch cut short";
    // Safe to index because a zero size was refused above; the rest of the sample is left to
    // DecodeRelayMessage.
    if (bytes[at] != static_cast<std::uint8_t>(MsgType::StateSample)) return "state batch holds another message";
    samples.push_back(bytes.subspan(at, size));
    at += size;
  }
  if (at != bytes.size()) return std::to_string(bytes.size() - at) + " trailing bytes in a state batch";
  if (count == 0) return "empty state batch";
  return {};
}

}  // namespace net

#pragma once
// One state sample: written in order on the owner's copy, read back in the same order elsewhere.
#include <cstddef>

#include "net/package/value_convert.h"

namespace net {

class StateStream {
 public:
  static StateStream Writer() { return StateStream(true, {}); }
  static StateStream Reader(ValueList values) { return StateStream(false, std::move(values)); }

  bool IsWriting() const { return writing_; }
  bool IsReading() const { return !writing_; }

  template <class T>
  void Send(const T& value) {
    values_.push_back(ToValue(value));
  }
  // The next value as a T; false (and `out` untouched) when it is missing or of another type,
  // after which every further read fails too.
  template <class T>
  bool Receive(T& out) {
    if (!ok_ || next_ >= values_.size() || !FromValue(values_[next_], out)) {
      ok_ = false;
      return false;
    }
    ++next_;
    return true;
  }
  // Writes `value` on the owner's copy, reads into it elsewhere.
  template <class T>
  bool Serialize(T& value) {
    if (writing_) {
      Send(value);
      return true;
    }
    return Receive(value);
  }
  bool Ok() const { return ok_; }
  const ValueList& Values() const { return values_; }
  ValueList TakeValues() { return std::move(values_); }

 private:
  StateStream(bool writing, ValueList values) : writing_(writing), values_(std::move(values)) {}
  bool writing_;
  ValueList values_;
  std::size_t next_ = 0;
  bool ok_ = true;
};

}  // namespace net

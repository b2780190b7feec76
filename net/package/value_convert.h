/*
 * Maps the game's argument types to wire values and back, with ToValue overloads on the way out
 * and FromValue on the way in; a type with its own wire form needs a branch in both.
 */
#pragma once
// Between the game's types and the wire's typed values.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/types.h"
#include "net/protocol/value.h"

namespace net {

inline Value ToValue(bool v) { return Value(v); }
inline Value ToValue(int v) { return Value(static_cast<std::int32_t>(v)); }
inline Value ToValue(float v) { return Value(v); }
inline Value ToValue(double v) { return Value(v); }
// Without this overload a string literal would become a bool, because pointer to bool is a
// standard conversion and beats building a std::string.
inline Value ToValue(const char* v) { return Value(v); }
inline Value ToValue(const std::string& v) { return Value(v); }
inline Value ToValue(const std::vector<std::int32_t>& v) { return Value(v); }
inline Value ToValue(const engine::Vec3& v) { return Value(Vec3{v.x, v.y, v.z}); }
inline Value ToValue(const engine::Quat& q) { return Value(Quat{q.w, q.x, q.y, q.z}); }
inline Value ToValue(PlayerRef p) { return Value(p); }
inline Value ToValue(const Table& t) { return Value(t); }
inline Value ToValue(const Value& v) { return v; }

// The stored type must match: an Int value does not read as a float. On a mismatch the result is
// false and `out` keeps its old value.
template <class T>
bool FromValue(const Value& v, T& out) {
  if constexpr (std::is_same_v<T, Value>) {
    out = v;
    return true;
  } else if constexpr (std::is_same_v<T, int>) {
    const std::int32_t* p = v.As<std::int32_t>();
    if (p) out = *p;
    return p != nullptr;
  } else if constexpr (std::is_same_v<T, engine::Vec3>) {
    const Vec3* p = v.As<Vec3>();
    if (p) out = engine::Vec3(p->x, p->y, p->z);
    return p != nullptr;
  } else if constexpr (std::is_same_v<T, engine::Quat>) {
    const Quat* p = v.As<Quat>();
    if (p) out = engine::Quat(p->w, p->x, p->y, p->z);
    return p != nullptr;
  } else {
    const T* p = v.As<T>();
    if (p) out = *p;
    return p != nullptr;
  }
}

}  // namespace net

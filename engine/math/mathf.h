#pragma once
// Small helpers for the engine's conventions: degrees, left-handed axes, Euler angles applied
// roll (z), then pitch (x), then yaw (y); positive pitch turns the forward axis down.
#include "engine/math/types.h"

namespace engine::math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Lerp clamps t to [0, 1].
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec2 Lerp(Vec2 a, Vec2 b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);
// Every component is a number (neither infinite nor NaN).
bool IsFinite(Vec3 v);
Color Lerp(const Color& a, const Color& b, float t);
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// Shortest signed difference between two angles, in (-180, 180].
float DeltaAngle(float current, float target);
// Repeats t in [0, length).
float Repeat(float t, float length);

// Rotation from Euler angles in degrees (pitch x, yaw y, roll z), applied z, then x, then y.
Quat Euler(float pitchX, float yawY, float rollZ);
inline Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
// The inverse of Euler, each angle in [0, 360).
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation that turns +z to `forward` with +y as close to `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// Angle in degrees between two vectors.
float Angle(Vec3 a, Vec3 b);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

}  // namespace engine::math

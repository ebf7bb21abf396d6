#pragma once
// Maths types of the engine. World axes: x right, y up, z forward; a positive
// turn about the up axis turns forward toward right. Angles in the API are degrees.
#include <algorithm>
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// sign(0) is +1.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// Expects lo <= hi; with the two swapped the result is hi. NaN passes through.
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Interpolation clamps its parameter to 0..1.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Carries on past the ends: from 10 to 20, t = 1.5 gives 25.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// 0 when both ends are equal.
inline float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  // Also works for a falling range: from 10 to 0, the value 2.5 gives 0.75.
  return Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself stops overshoot and leftover rounding: from 9 to 10 with a step of
  // 3 gives exactly 10. A negative maxDelta moves away from the target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}
// Wraps an angle in degrees to -180..180.
inline float DeltaAngle(float from, float to) {
  // fmod leaves a value between -360 and 360, so one correction by a full turn is enough. From 350
  // to 10 the raw -340 becomes 20, the short way round.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

struct Vec2 {
  float x = 0.0f, y = 0.0f;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Down() { return {0, -1, 0}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Left() { return {-1, 0, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Back() { return {0, 0, -1}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;

  float SqrLength() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(SqrLength()); }
  // A vector shorter than 0.00001 normalises to zero.
  Vec3 Normalized() const {
    float len = Length();
    // The zero returned is exact, so callers can compare with Zero() to detect a direction that is
    // missing; the quaternion builders do so.
    return len > 1e-5f ? *this / len : Zero();
  }
};

inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 ProjectOnPlane(Vec3 v, Vec3 n) {
  float nn = Dot(n, n);
  return nn < 1e-12f ? v : v - n * (Dot(v, n) / nn);
}
// Angle in degrees between two directions.
// On the ground plane: the height dropped.
inline constexpr Vec3 Flat(Vec3 v) { return {v.x, 0.0f, v.z}; }
// The unit direction to the right of a horizontal direction (x right, z forward).
inline Vec3 RightOf(Vec3 d) { return Vec3{d.z, 0.0f, -d.x}.Normalized(); }
inline float Angle(Vec3 a, Vec3 b) {
  float d = std::sqrt(a.SqrLength() * b.SqrLength());
  if (d < 1e-15f) return 0.0f;
  return std::acos(Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}
// Signed angle from a to b about axis, in degrees.
inline float SignedAngle(Vec3 a, Vec3 b, Vec3 axis) {
  float angle = Angle(a, b);
  return Dot(axis, Cross(a, b)) < 0.0f ? -angle : angle;
}

struct Quat {
  // The default is the identity rotation, not all zeros.
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {0, 0, 0, 1}; }

  static Quat AngleAxis(float degrees, Vec3 axis);
  // Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw).
  static Quat Euler(float xDeg, float yDeg, float zDeg);
  static Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
  // Rotation whose forward is along `forward` and whose up is as close to `up` as possible.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  // The lengths of the inputs do not matter. Opposite directions leave the axis open, so a half
  // turn about some perpendicular axis is used.
  static Quat FromToRotation(Vec3 from, Vec3 to);

  Vec3 EulerAngles() const;  // degrees, each in 0..360
  // Only the conjugate, which equals the inverse for a unit quaternion; normalise first if the
  // length may have drifted.
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  constexpr bool operator==(const Quat&) const = default;

  // The right-hand rotation is applied first: (a * b) * v equals a * (b * v). Swapping the
  // operands generally gives another rotation.
  Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates v with two cross products in place of two quaternion products; valid for unit
  // quaternions only. For 90 degrees about Up and v = Forward, t is (1.414, 0, 0), v + t * w is
  // (1, 0, 1), and the last term takes off the z, leaving Right.
  Vec3 operator*(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
  }
};

// q and -q are the same rotation but give opposite signs here, so Angle uses the absolute value
// and Slerp flips one end when the result is negative.
inline float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);
// Takes the shorter way round, and blends linearly with a normalise when the ends nearly coincide,
// where dividing by the sine would lose precision.
Quat Slerp(Quat a, Quat b, float t);  // t clamped to 0..1
// Turns by at most maxDegrees: 90 degrees apart with a limit of 30 goes a third of the way.
// Returns `to` when the angle is already 0, which also avoids dividing by it.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  // The engine's yellow is not pure: (1, 0.92, 0.016).
  static constexpr Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  constexpr bool operator==(const Color&) const = default;
  // Scales alpha along with the colour, and neither this nor the sum clamps: White() * 0.5 is half
  // transparent, and components may exceed 1.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
};

inline Color Lerp(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace engine

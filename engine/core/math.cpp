#include "engine/core/math.h"

namespace engine {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  if (n == Vec3::Zero()) return Identity();
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // Applied z first, then x, then y: q = qy * qx * qz.
  return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

Quat Quat::Normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-12f) return Identity();
  return {x / len, y / len, z / len, w / len};
}

namespace {
// Rotation from an orthonormal basis (columns right, up, forward).
Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}
}  // namespace

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f == Vec3::Zero()) return Identity();
  Vec3 r = Cross(up, f).Normalized();
  if (r == Vec3::Zero()) {
    // Forward is along up: pick any right that is perpendicular.
    r = Cross(Vec3::Forward(), f).Normalized();
    if (r == Vec3::Zero()) r = Vec3::Right();
  }
  Vec3 u = Cross(f, r);
  return FromBasis(r, u, f);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  float d = Dot(a, b);
  if (d > 0.999999f) return Identity();
  if (d < -0.999999f) {
    Vec3 axis = Cross(Vec3::Right(), a);
    if (axis.SqrLength() < 1e-6f) axis = Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler(): q = qy * qx * qz, read off the rotation matrix.
  float sinX = 2.0f * (w * x - y * z);                // -m12
  float m10 = 2.0f * (x * y + w * z), m11 = 1.0f - 2.0f * (x * x + z * z);
  float cosX = std::sqrt(m10 * m10 + m11 * m11);      // |cos(pitch)|
  // atan2 keeps pitch accurate near +-90 where asin loses most of its digits.
  float ex = std::atan2(sinX, cosX);
  float ey, ez;
  if (cosX < 3e-4f) {
    // Looking straight up or down: yaw and roll turn about the same axis, so put it all in yaw.
    float m00 = 1.0f - 2.0f * (y * y + z * z), m01 = 2.0f * (x * y - w * z);
    ey = std::atan2(sinX > 0.0f ? m01 : -m01, m00);
    ez = 0.0f;
  } else {
    ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(m10, m11);
  }
  auto wrap = [](float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0.0f) deg += 360.0f;
    return deg >= 360.0f ? 0.0f : deg;  // -tiny + 360 rounds to 360
  };
  return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

float Angle(Quat a, Quat b) {
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float d = Dot(a, b);
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return q.Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace engine

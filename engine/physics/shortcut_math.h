#pragma once
// Axis-aligned boxes as their two corners, and compares to the bit: what the
// physics shortcuts screen with before the plain tests.
#include <LinearMath/btVector3.h>

#include <cstring>

namespace engine {

// Touching counts. A NaN corner counts as meeting, so the plain test decides.
inline bool BoxesMeet(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax) {
  return !(aMin.x() > bMax.x() || aMax.x() < bMin.x() || aMin.y() > bMax.y() || aMax.y() < bMin.y() ||
           aMin.z() > bMax.z() || aMax.z() < bMin.z());
}

// Box a lies in box b (on its faces counts).
inline bool BoxWithin(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax) {
  return bMin.x() <= aMin.x() && bMin.y() <= aMin.y() && bMin.z() <= aMin.z() && aMax.x() <= bMax.x() &&
         aMax.y() <= bMax.y() && aMax.z() <= bMax.z();
}

// Equal bit for bit (unlike ==, which takes -0 for 0 and never NaN for NaN).
inline bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace engine

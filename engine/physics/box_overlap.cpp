#include "engine/physics/box_overlap.h"

#include <cmath>

namespace engine {

namespace {

// B in A's frame: rotation r, centre t.
struct Relative {
  btMatrix3x3 r;
  btVector3 t;
  btScalar abs[3][3];
  Relative(const btTransform& a, const btTransform& b) {
    const btMatrix3x3& ra = a.getBasis();
    r = ra.transposeTimes(b.getBasis());
    t = (b.getOrigin() - a.getOrigin()) * ra;  // = ra^T (cb - ca)
    // Near-parallel edges make the cross axes degenerate: a little slack keeps them from separating wrongly.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) abs[i][j] = std::fabs(r[i][j]) + btScalar(1e-6);
  }
};

inline bool FaceSeparates(const Relative& rel, const btVector3& halfA, const btVector3& halfB, btScalar gap) {
  const auto& abs = rel.abs;
  // A's faces.
  for (int i = 0; i < 3; ++i) {
    const btScalar rb = halfB[0] * abs[i][0] + halfB[1] * abs[i][1] + halfB[2] * abs[i][2];
    if (std::fabs(rel.t[i]) > halfA[i] + rb + gap) return true;
  }
  // B's faces.
  for (int j = 0; j < 3; ++j) {
    const btScalar ra2 = halfA[0] * abs[0][j] + halfA[1] * abs[1][j] + halfA[2] * abs[2][j];
    const btScalar d = rel.t[0] * rel.r[0][j] + rel.t[1] * rel.r[1][j] + rel.t[2] * rel.r[2][j];
    if (std::fabs(d) > ra2 + halfB[j] + gap) return true;
  }
  return false;
}

// B lies between two pairs of A's faces and crosses the slab of the third pair, each
// by more than rounding could move it: then the two meet, whatever the edges say.
// A car's part inside a wide, thin gate.
inline bool HeldAcross(const Relative& rel, const btVector3& halfA, const btVector3& halfB) {
  constexpr btScalar kSure = 1e-3f;
  int held = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar rb = halfB[0] * rel.abs[i][0] + halfB[1] * rel.abs[i][1] + halfB[2] * rel.abs[i][2];
    const btScalar t = std::fabs(rel.t[i]);
    if (t + rb + kSure <= halfA[i])
      ++held;
    else if (t + kSure > halfA[i] + rb)
      return false;
  }
  return held >= 2;
}

}  // namespace

bool BoxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB) {
  const Relative rel(a, b);
  if (FaceSeparates(rel, halfA, halfB, 0)) return false;
  if (HeldAcross(rel, halfA, halfB)) return true;
  const auto& r = rel.r;
  const auto& t = rel.t;
  const auto& abs = rel.abs;
  // Edge pairs: A's axis i cross B's axis j.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra2 = halfA[i1] * abs[i2][j] + halfA[i2] * abs[i1][j];
      const btScalar rb = halfB[j1] * abs[i][j2] + halfB[j2] * abs[i][j1];
      const btScalar d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(d) > ra2 + rb) return false;
    }
  }
  return true;
}

bool BoxesApartByFace(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB,
                      btScalar gap) {
  return FaceSeparates(Relative(a, b), halfA, halfB, gap);
}

bool BoxApartFromAabb(const btTransform& a, const btVector3& halfA, const btVector3& boxMin, const btVector3& boxMax,
                      btScalar gap) {
  const btVector3 half = (boxMax - boxMin) * btScalar(0.5);
  const btVector3 t = ((boxMin + boxMax) * btScalar(0.5) - a.getOrigin()) * a.getBasis();
  const btMatrix3x3& ra = a.getBasis();
  for (int i = 0; i < 3; ++i) {
    const btScalar reach = half[0] * std::fabs(ra[0][i]) + half[1] * std::fabs(ra[1][i]) + half[2] * std::fabs(ra[2][i]);
    if (std::fabs(t[i]) > halfA[i] + reach + gap) return true;
  }
  return false;
}

}  // namespace engine

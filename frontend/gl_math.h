#pragma once
// 4x4 matrices for the GL side, column-major as GL wants them. The engine is left-handed
// (z forward); the view matrix flips z so GL's camera looks down -z.
#include "engine/core/math.h"

namespace frontend {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }

  static Mat4 Identity() { return {}; }
  // Scale, then rotation, then translation (an object's world pose).
  static Mat4 Trs(engine::Vec3 position, engine::Quat rotation, engine::Vec3 scale);
  // World to camera space for a camera at position/rotation.
  static Mat4 View(engine::Vec3 position, engine::Quat rotation);
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
  static Mat4 Orthographic(float halfHeight, float aspect, float nearClip, float farClip);

  Mat4 operator*(const Mat4& o) const;
  engine::Vec3 TransformPoint(engine::Vec3 p) const;  // with perspective divide
};

// A view-projection's clip volume as six inward planes, for telling what a view cannot
// show before it is sent to the GL.
struct Frustum {
  float planes[6][4] = {};

  static Frustum Of(const Mat4& viewProj);
  // False only when the box lies wholly outside one plane (a box near a corner may pass).
  bool Overlaps(engine::Vec3 min, engine::Vec3 max) const;
  // The same for everything the box covers on its way along `offset` (a caster's shadow).
  bool OverlapsSwept(engine::Vec3 min, engine::Vec3 max, engine::Vec3 offset) const;
};

// World box around a local box moved by `model`.
void TransformBounds(const Mat4& model, engine::Vec3 min, engine::Vec3 max, engine::Vec3& outMin, engine::Vec3& outMax);

// General inverse; false (out untouched) for a singular matrix.
bool InvertMatrix(const Mat4& m, Mat4& out);

// Normal matrix of a rotation and scale: R * S^-1 (the inverse transpose of R * S).
// A zero scale axis gives a zero column instead of infinities.
void NormalMatrix(engine::Quat rotation, engine::Vec3 scale, float out[9]);

}  // namespace frontend

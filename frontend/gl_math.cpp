/*
 * Matrix and culling arithmetic for the renderer. Trs places an object, View and a projection are
 * multiplied into one view-projection, and Frustum::Of turns that product into planes against
 * which world boxes from TransformBounds are tested. Matrices are column-major and multiply column
 * vectors, so the right-hand factor acts first. A new Mat4 starts as the identity, and the
 * builders write just the cells that differ from it.
 */
#include "frontend/gl_math.h"

#include <cmath>

namespace frontend {

using engine::Quat;
using engine::Vec3;

Mat4 Mat4::Trs(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 r;
  // The columns of the result are the object's own axes, turned and then stretched: a scale of 2
  // on x doubles the first column alone.
  const Vec3 axes[3] = {rotation * Vec3::Right() * scale.x, rotation * Vec3::Up() * scale.y,
                        rotation * Vec3::Forward() * scale.z};
  for (int c = 0; c < 3; ++c) {
    r.At(0, c) = axes[c].x;
    r.At(1, c) = axes[c].y;
    r.At(2, c) = axes[c].z;
  }
  r.At(0, 3) = position.x;
  r.At(1, 3) = position.y;
  r.At(2, 3) = position.z;
  return r;
}

Mat4 Mat4::View(Vec3 position, Quat rotation) {
  // Rows of the inverse rotation are the camera's axes; z is negated for GL.
  const Vec3 right = rotation * Vec3::Right(), up = rotation * Vec3::Up(), fwd = rotation * Vec3::Forward();
  const Vec3 rows[3] = {right, up, -fwd};
  Mat4 v;
  for (int r = 0; r < 3; ++r) {
    v.At(r, 0) = rows[r].x;
    v.At(r, 1) = rows[r].y;
    v.At(r, 2) = rows[r].z;
    // Moves the eye to the origin. With no rotation and the camera at z -10, the world's origin
    // gets z = -10, which is in front of a GL camera.
    v.At(r, 3) = -engine::Dot(rows[r], position);
  }
  return v;
}

// Maps the near plane to -1 and the far plane to +1 after the divide by w. A 90 degree field of
// view gives f = 1, a 60 degree one 1.73. The two clip distances must differ and aspect must not
// be 0; DrawView clamps its values before calling.
Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
  Mat4 p;
  const float f = 1.0f / std::tan(fovYDegrees * engine::kDeg2Rad * 0.5f);
  p.At(0, 0) = f / aspect;
  p.At(1, 1) = f;
  p.At(2, 2) = (farClip + nearClip) / (nearClip - farClip);
  p.At(2, 3) = 2.0f * farClip * nearClip / (nearClip - farClip);
  // Makes w the distance ahead of the camera. The identity's 1 in the last cell has to go, or it
  // would be added to that distance.
  p.At(3, 2) = -1.0f;
  p.At(3, 3) = 0.0f;
  return p;
}

// No divide by distance: w stays 1, a height of halfHeight lands on 1, and depth runs evenly from
// -1 at the near plane to +1 at the far one.
Mat4 Mat4::Orthographic(float halfHeight, float aspect, float nearClip, float farClip) {
  Mat4 p;
  p.At(0, 0) = 1.0f / (halfHeight * aspect);
  p.At(1, 1) = 1.0f / halfHeight;
  p.At(2, 2) = -2.0f / (farClip - nearClip);
  p.At(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
  return p;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, col);
      r.At(row, col) = s;
    }
  return r;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
  float out[4];
  for (int row = 0; row < 4; ++row) out[row] = At(row, 0) * p.x + At(row, 1) * p.y + At(row, 2) * p.z + At(row, 3);
  const float w = std::fabs(out[3]) > 1e-12f ? out[3] : 1e-12f;
  return {out[0] / w, out[1] / w, out[2] / w};
}

void NormalMatrix(Quat rotation, Vec3 scale, float out[9]) {
  auto inv = [](float s) { return std::fabs(s) > 1e-12f ? 1.0f / s : 0.0f; };
  const Vec3 cols[3] = {rotation * Vec3::Right() * inv(scale.x), rotation * Vec3::Up() * inv(scale.y),
                        rotation * Vec3::Forward() * inv(scale.z)};
  // Written column by column, the order GL reads a 3 x 3 uniform in without transposing.
  for (int c = 0; c < 3; ++c) {
    out[c * 3 + 0] = cols[c].x;
    out[c * 3 + 1] = cols[c].y;
    out[c * 3 + 2] = cols[c].z;
  }
}

Frustum Frustum::Of(const Mat4& m) {
  // Each plane is the last row of the matrix plus or minus another (Gribb and Hartmann).
  Frustum f;
  // Even planes add a row and odd ones subtract it: left, right, bottom, top, near, far. Plane 0
  // is w + x >= 0, plane 1 is w - x >= 0.
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = i % 2 ? -1.0f : 1.0f;
    float* p = f.planes[i];
    for (int c = 0; c < 4; ++c) p[c] = m.At(3, c) + sign * m.At(row, c);
    // Unit normals turn the plane sums into real distances. A plane with no direction is left
    // undivided.
    const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (len > 1e-12f)
      for (int c = 0; c < 4; ++c) p[c] /= len;
  }
  return f;
}

namespace {
// The box's corner furthest along the plane's normal, as a signed distance.
float FarthestInside(const float p[4], Vec3 min, Vec3 max) {
  // Takes max on the axes where the normal is positive and min on the others; if even that corner
  // is negative, the whole box is outside.
  return p[0] * (p[0] >= 0.0f ? max.x : min.x) + p[1] * (p[1] >= 0.0f ? max.y : min.y) + p[2] * (p[2] >= 0.0f ? max.z : min.z) + p[3];
}
}  // namespace

bool Frustum::Overlaps(Vec3 min, Vec3 max) const {
  for (const auto& p : planes)
    if (FarthestInside(p, min, max) < 0.0f) return false;
  return true;
}

bool Frustum::OverlapsSwept(Vec3 min, Vec3 max, Vec3 offset) const {
  // The swept volume is the hull of the box at both ends: outside a plane only if both are.
  for (const auto& p : planes)
    if (FarthestInside(p, min, max) < 0.0f && FarthestInside(p, min + offset, max + offset) < 0.0f) return false;
  return true;
}

void TransformBounds(const Mat4& model, Vec3 min, Vec3 max, Vec3& outMin, Vec3& outMax) {
  const Vec3 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
  float c[3], e[3];
  for (int r = 0; r < 3; ++r) {
    c[r] = model.At(r, 0) * centre.x + model.At(r, 1) * centre.y + model.At(r, 2) * centre.z + model.At(r, 3);
    e[r] = std::fabs(model.At(r, 0)) * half.x + std::fabs(model.At(r, 1)) * half.y + std::fabs(model.At(r, 2)) * half.z;
  }
  outMin = {c[0] - e[0], c[1] - e[1], c[2] - e[2]};
  outMax = {c[0] + e[0], c[1] + e[1], c[2] + e[2]};
}

bool InvertMatrix(const Mat4& mat, Mat4& out) {
  // Cofactor expansion, as GL's reference code does it.
  const float* m = mat.m;
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The cofactors are already transposed, so the first row of the matrix times the first column of
  // this array gives the determinant.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (std::fabs(det) < 1e-20f) return false;
  // Written only after the last read of the input, so both arguments may be the same matrix.
  for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
  return true;
}

}  // namespace frontend

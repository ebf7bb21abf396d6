/*
 * Turns simple shapes into flat-shaded triangle lists. The shape methods break down into quads and
 * triangles, Triangle applies the current pose to the corners, and Emit appends them to the mesh
 * under construction. Build hands over the collected arrays and leaves the builder empty, with its
 * pose reset, for the next mesh.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
// Atomic, so meshes made on different threads still get different ids.
std::atomic<std::uint64_t> nextMeshId{1};
}

Mesh::Mesh(std::string name_) : name(std::move(name_)), id_(nextMeshId++) {}

void Mesh::Bounds(Vec3& min, Vec3& max) const {
  if (vertices.empty()) {
    min = max = Vec3::Zero();
    return;
  }
  // Starts from a real vertex; starting from zero would stretch the box to the origin for a mesh
  // lying wholly to one side of it.
  min = max = vertices.front();
  for (const Vec3& v : vertices) {
    min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
    max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
  }
}

void MeshBuilder::SetPose(Vec3 position, Quat rotation, Vec3 scale) {
  position_ = position;
  rotation_ = rotation;
  scale_ = scale;
}

void MeshBuilder::Emit(Vec3 a, Vec3 b, Vec3 c, Color color) {
  // Taken from corners that are already posed, so a rotated or unevenly scaled piece needs no
  // separate correction of its normals. The order a, b, c decides which way it points.
  Vec3 n = Cross(b - a, c - a).Normalized();
  if (n == Vec3::Zero()) return;  // degenerate: nothing to see
  // Corners are not shared between triangles, so each face keeps its own normal. The third
  // triangle starts at vertex 6 and gets indices 6, 7, 8.
  const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
  for (const Vec3& p : {a, b, c}) {
    mesh_.vertices.push_back(p);
    mesh_.normals.push_back(n);
    mesh_.colors.push_back(color);
  }
  mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Color color) { Emit(At(a), At(b), At(c), color); }

void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color) {
  Triangle(a, b, c, color);
  Triangle(a, c, d, color);
}

void MeshBuilder::Tapered(Vec3 centre, Vec3 bottom, Vec3 top, float topShiftZ, Color color) {
  // The height comes from bottom.y alone; top.y is not read. A centre at y = 1 with bottom.y = 2
  // spans 0 to 2.
  const float y0 = centre.y - 0.5f * bottom.y, y1 = centre.y + 0.5f * bottom.y;
  // Bit 0 of i picks the x side and bit 1 the z side: i = 2 gives -x, +z.
  auto corner = [&](int i, bool upper) {
    const Vec3 s = upper ? top : bottom;
    return Vec3{centre.x + (i & 1 ? 0.5f : -0.5f) * s.x, upper ? y1 : y0,
                centre.z + (i & 2 ? 0.5f : -0.5f) * s.z + (upper ? topShiftZ : 0.0f)};
  };
  Vec3 b[4], t[4];
  for (int i = 0; i < 4; ++i) {
    b[i] = corner(i, false);
    t[i] = corner(i, true);
  }
  // Corners: 0 (-x,-z), 1 (+x,-z), 2 (-x,+z), 3 (+x,+z). Faces wound outward (the
  // renderer lights both sides, but shadows and culling like a consistent winding).
  Quad(b[0], b[1], b[3], b[2], color);  // bottom
  Quad(t[0], t[2], t[3], t[1], color);  // top
  Quad(b[0], t[0], t[1], b[1], color);  // back (-z)
  Quad(b[2], b[3], t[3], t[2], color);  // front (+z)
  Quad(b[0], b[2], t[2], t[0], color);  // left
  Quad(b[1], t[1], t[3], b[3], color);  // right
}

void MeshBuilder::Box(Vec3 centre, Vec3 size, Color color) { Tapered(centre, size, size, 0.0f, color); }

void MeshBuilder::CylinderX(Vec3 centre, float radius, float width, int segments, Color side, Color caps) {
  // Fewer than three segments would enclose no volume.
  segments = std::max(segments, 3);
  const float h = 0.5f * width;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * kPi * static_cast<float>(i) / segments, a1 = 2.0f * kPi * static_cast<float>(i + 1) / segments;
    const Vec3 r0{0.0f, std::sin(a0) * radius, std::cos(a0) * radius}, r1{0.0f, std::sin(a1) * radius, std::cos(a1) * radius};
    const Vec3 l{-h, 0, 0}, r{h, 0, 0};
    // Each segment adds a side quad and one triangle per cap, four triangles in all, so 8 segments
    // make 32. The caps run in opposite directions around the axis to face outward at both ends.
    Quad(centre + l + r0, centre + r + r0, centre + r + r1, centre + l + r1, side);
    Triangle(centre + l, centre + l + r0, centre + l + r1, caps);
    Triangle(centre + r, centre + r + r1, centre + r + r0, caps);
  }
}

void MeshBuilder::CylinderY(Vec3 base, float radius, float height, int segments, Color color) {
  segments = std::max(segments, 3);
  const Vec3 up{0, height, 0};
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * kPi * static_cast<float>(i) / segments, a1 = 2.0f * kPi * static_cast<float>(i + 1) / segments;
    const Vec3 r0{std::cos(a0) * radius, 0, std::sin(a0) * radius}, r1{std::cos(a1) * radius, 0, std::sin(a1) * radius};
    Quad(base + r0, base + r0 + up, base + r1 + up, base + r1, color);
    // Only the top is capped; the base stays open.
    Triangle(base + up, base + r1 + up, base + r0 + up, color);
  }
}

void MeshBuilder::ConeY(Vec3 base, float radius, float height, int segments, Color color) {
  segments = std::max(segments, 3);
  const Vec3 tip = base + Vec3{0, height, 0};
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * kPi * static_cast<float>(i) / segments, a1 = 2.0f * kPi * static_cast<float>(i + 1) / segments;
    const Vec3 r0{std::cos(a0) * radius, 0, std::sin(a0) * radius}, r1{std::cos(a1) * radius, 0, std::sin(a1) * radius};
    Triangle(base + r0, tip, base + r1, color);
    Triangle(base, base + r0, base + r1, color);
  }
}

void MeshBuilder::Strip(const std::vector<Vec3>& left, const std::vector<Vec3>& right, Color color, bool closed) {
  // Surplus points of the longer line are ignored.
  const size_t n = std::min(left.size(), right.size());
  if (n < 2) return;
  const size_t pieces = closed ? n : n - 1;
  for (size_t k = 0; k < pieces; ++k) {
    // Wraps only for a closed strip: with 4 points, piece 3 joins point 3 to point 0, while an
    // open strip stops after piece 2.
    const size_t j = (k + 1) % n;
    Quad(left[k], left[j], right[j], right[k], color);
  }
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) {
  auto mesh = std::make_shared<Mesh>(std::move(name));
  mesh->vertices = std::move(mesh_.vertices);
  mesh->normals = std::move(mesh_.normals);
  mesh->colors = std::move(mesh_.colors);
  mesh->indices = std::move(mesh_.indices);
  // Moved-from vectors have no guaranteed content, so a fresh mesh replaces them. It also takes a
  // new id, so ids of successive builds are not consecutive.
  mesh_ = Mesh();
  ResetPose();
  return mesh;
}

}  // namespace engine

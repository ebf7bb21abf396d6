#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Triangles with per-vertex normals and colours, in the local space of the object
// that draws it. The vertex colour is multiplied by the material colour, so one mesh
// (a car body) serves every paint. Meshes are shared and not changed once built.
class Mesh {
 public:
  explicit Mesh(std::string name = "Mesh");

  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Color> colors;
  std::vector<std::uint32_t> indices;

  // Unique per mesh made in this process: a cache key that is never reused.
  std::uint64_t Id() const { return id_; }
  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
  // Smallest box around the vertices (zero box for an empty mesh).
  void Bounds(Vec3& min, Vec3& max) const;

 private:
  std::uint64_t id_;
};

// Builds flat-shaded low-poly meshes piece by piece.
class MeshBuilder {
 public:
  // Pieces added after this are moved by the pose (scale, then rotation, then position).
  void SetPose(Vec3 position, Quat rotation = Quat::Identity(), Vec3 scale = Vec3::One());
  void ResetPose() { SetPose(Vec3::Zero()); }

  void Triangle(Vec3 a, Vec3 b, Vec3 c, Color color);
  // a, b, c, d around the face.
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color);
  void Box(Vec3 centre, Vec3 size, Color color);
  // A box whose top face is narrower (x) and shorter (z) than its bottom: cabins, roofs.
  void Tapered(Vec3 centre, Vec3 bottomSize, Vec3 topSize, float topShiftZ, Color color);
  // Along the local x axis: wheels, posts lying down.
  void CylinderX(Vec3 centre, float radius, float width, int segments, Color side, Color caps);
  // Along the local y axis: trunks, posts.
  void CylinderY(Vec3 base, float radius, float height, int segments, Color color);
  void ConeY(Vec3 base, float radius, float height, int segments, Color color);
  // A flat strip on the ground between two polylines of equal length.
  void Strip(const std::vector<Vec3>& left, const std::vector<Vec3>& right, Color color, bool closed);

  int TriangleCount() const { return static_cast<int>(mesh_.indices.size() / 3); }
  std::shared_ptr<Mesh> Build(std::string name);

 private:
  Vec3 At(Vec3 p) const { return position_ + rotation_ * Scale(scale_, p); }
  void Emit(Vec3 a, Vec3 b, Vec3 c, Color color);

  Mesh mesh_;
  Vec3 position_;
  Quat rotation_ = Quat::Identity();
  Vec3 scale_ = Vec3::One();
};

}  // namespace engine

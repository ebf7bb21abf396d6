// The mesh builder's solids wind every face outward: the renderer culls back faces, so a
// face wound inward is a hole in the picture (a tyre seen through its own hub).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/render/mesh.h"

namespace {

using engine::Color;
using engine::MeshBuilder;
using engine::Vec3;

struct Solid {
  const char* name;
  Vec3 inside;  // a point inside the solid, off its axis, so every face looks away from it
  std::function<void(MeshBuilder&)> build;
};

TEST(RenderMesh, SolidsWindEveryFaceOutward) {
  const Color c = Color::White();
  const Solid solids[] = {
      {"box", {0.1f, 0.2f, -0.1f}, [&](MeshBuilder& b) { b.Box({0, 0, 0}, {2, 1, 3}, c); }},
      {"tapered", {0.1f, 0.1f, 0.1f}, [&](MeshBuilder& b) { b.Tapered({0, 0, 0}, {2, 1, 3}, {1, 1, 1.5f}, 0.3f, c); }},
      {"cylinder x", {0.1f, 0.1f, -0.2f}, [&](MeshBuilder& b) { b.CylinderX({0, 0, 0}, 1.0f, 1.0f, 14, c, c); }},
      {"cylinder y", {0.1f, 0.5f, 0.1f}, [&](MeshBuilder& b) { b.CylinderY({0, 0, 0}, 1.0f, 2.0f, 7, c); }},
      {"cone y", {0.1f, 0.3f, -0.1f}, [&](MeshBuilder& b) { b.ConeY({0, 0, 0}, 1.0f, 2.0f, 7, c); }},
      {"posed box", {2.1f, 3.0f, 0.9f},
       [&](MeshBuilder& b) {
         b.SetPose({2, 3, 1}, engine::Quat::Euler(20, 60, 10), {1, 2, 0.5f});
         b.Box({0, 0, 0}, {1, 1, 1}, c);
       }},
  };
  for (const Solid& s : solids) {
    MeshBuilder b;
    s.build(b);
    const std::shared_ptr<engine::Mesh> m = b.Build(s.name);
    ASSERT_GT(m->TriangleCount(), 0) << s.name;
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
      const Vec3 a = m->vertices[m->indices[t]], p = m->vertices[m->indices[t + 1]], q = m->vertices[m->indices[t + 2]];
      const Vec3 wound = engine::Cross(p - a, q - a);
      EXPECT_GT(engine::Dot(wound, a - s.inside), 0.0f) << s.name << ": triangle " << t / 3 << " faces inward";
      // The normal the lighting uses agrees with the winding the culling uses.
      EXPECT_GT(engine::Dot(wound, m->normals[m->indices[t]]), 0.0f) << s.name << ": triangle " << t / 3;
    }
  }
}

}  // namespace

/*
 * Records editor shapes as plain data: each draw call appends a line or sphere stamped with the
 * color set at that moment, and readers get the lists back in drawing order.
 */
#pragma once
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Editor drawing, recorded each frame for a frontend or a test to look at.
class Gizmos {
 public:
  struct Line {
    Vec3 from, to;
    Color color;
  };
  struct Sphere {
    Vec3 center;
    float radius;
    Color color;
    bool wire;
  };

  Color color = Color::White();
  void DrawLine(Vec3 from, Vec3 to) { lines_.push_back({from, to, color}); }
  void DrawSphere(Vec3 center, float radius) { spheres_.push_back({center, radius, color, false}); }
  void DrawWireSphere(Vec3 center, float radius) { spheres_.push_back({center, radius, color, true}); }
  const std::vector<Line>& Lines() const { return lines_; }
  const std::vector<Sphere>& Spheres() const { return spheres_; }
  // Leaves `color` as it is, so a color set before clearing also tints what is drawn after.
  void Clear() {
    lines_.clear();
    spheres_.clear();
  }

 private:
  std::vector<Line> lines_;
  std::vector<Sphere> spheres_;
};

}  // namespace engine

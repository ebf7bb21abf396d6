#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

// A ribbon along recorded world points (skid marks), drawn flat on what it lies on.
class TrailRenderer : public Component {
 public:
  size_t maxPoints = 256;
  float minSpacing = 0.3f;  // metres between recorded points
  float width = 0.26f;
  Color color{0.04f, 0.04f, 0.045f, 0.7f};

  // Records the point if it is far enough from the last one; full trails keep their points.
  void AddPoint(Vec3 p);
  const std::vector<Vec3>& Points() const { return points_; }
  // From now on the trail fades to nothing over `seconds` of game time.
  void FadeOut(float seconds);
  // Drops the points and the fade, keeping the storage, so a pooled trail starts afresh.
  void Clear();
  bool Fading() const { return fadeSeconds_ > 0.0f; }
  // 1 until it fades, then down to 0.
  float Opacity() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<Vec3> points_;
  float fadeFrom_ = 0.0f;
  float fadeSeconds_ = 0.0f;
};

}  // namespace engine

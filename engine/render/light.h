#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

// A directional light (the sun): it shines along its object's forward axis. The
// first enabled one lights the scene; whether it casts shadows, and how far, the
// quality settings decide.
class Light : public Component {
 public:
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  bool castShadows = true;
  float shadowStrength = 0.6f;  // 0 = no darkening, 1 = black shadows

  Vec3 Direction() const;  // unit, from the light toward the scene

  void OnEnable() override;
  void OnDisable() override;
  // The first enabled light of the current runtime, null without one.
  static Light* Sun();
};

}  // namespace engine

#pragma once
#include "engine/core/math.h"
#include "engine/scene/runtime.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

// Scene-wide render state.
class RenderSettings : public RuntimeService {
 public:
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogDensity = 0.01f;
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogStartDistance = 0.0f;
  float fogEndDistance = 300.0f;
  Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
  // Off, the renderer sends everything to every pass: the plain path its culling is
  // checked against.
  bool culling = true;
};

}  // namespace engine

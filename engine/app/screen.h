#pragma once
#include "engine/scene/runtime.h"

namespace engine {

// Size of the screen (window) in pixels, set by the frontend.
class Screen : public RuntimeService {
 public:
  int width = 1280;
  int height = 720;
  float dpi = 96.0f;
  bool fullScreen = false;
};

}  // namespace engine

#pragma once
#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

// A sprite drawn in a widget rectangle, tinted by `color`.
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1.0f;  // 0..1, of a Filled image; readers use ShownFillAmount()
  bool preserveAspect = false;

  float ShownFillAmount() const { return Clamp01(fillAmount); }
};

}  // namespace engine

#pragma once
#include <memory>

#include "engine/render/material.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

// A sprite drawn in a widget rectangle, tinted by `color`.
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::shared_ptr<Sprite> sprite;
  // When set, its main colour tints the image too (a paint preview follows the paint),
  // and its main texture, if any, is drawn instead of the sprite (a livery).
  std::shared_ptr<Material> material;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1.0f;  // 0..1, of a Filled image; readers use ShownFillAmount()
  bool preserveAspect = false;

  float ShownFillAmount() const { return Clamp01(fillAmount); }
  // `color` times the material's main colour.
  Color ShownColor() const {
    if (!material) return color;
    const Color m = material->color;
    return {color.r * m.r, color.g * m.g, color.b * m.b, color.a * m.a};
  }
};

}  // namespace engine

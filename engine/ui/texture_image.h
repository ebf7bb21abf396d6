#pragma once
#include <memory>

#include "engine/render/material.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine {

// A whole texture drawn in a widget rectangle, optionally through a material: an
// on-screen surface for what a camera sees (a mirror, a mini-map). Shows `texture`,
// or when that is null the material's main texture (a RenderTexture shows its
// camera's last picture), tinted by `color` times the material's "_Color".
class TextureImage : public Graphic {
 public:
  TextureImage() { raycastTarget = false; }
  std::shared_ptr<Texture2D> texture;
  std::shared_ptr<Material> material;
  engine::Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  const Texture2D* ShownTexture() const {
    if (texture) return texture.get();
    return material ? material->mainTexture.get() : nullptr;
  }
  Color ShownColor() const {
    Color tint = material ? material->color : Color::White();
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  }
};

}  // namespace engine

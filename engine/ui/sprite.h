/*
 * Joins a shared texture with the pixel region to show, so several sprites can cut pieces from one
 * texture and each keeps it alive.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/rect.h"

namespace engine {

// A region of a texture.
class Sprite {
 public:
  // Leaves the texture null and the region empty, so test `texture` before use.
  Sprite() = default;
  Sprite(std::shared_ptr<Texture2D> texture_, engine::Rect rect_, std::string name_ = {})
      : texture(std::move(texture_)), rect(rect_), name(std::move(name_)) {}
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, engine::Rect rect, std::string name = {}) {
    return std::make_shared<Sprite>(std::move(texture), rect, std::move(name));
  }

  std::shared_ptr<Texture2D> texture;
  engine::Rect rect;          // in texture pixels
  std::string name;
  Vec2 pivot{0.5f, 0.5f};     // normalised within rect
};

}  // namespace engine

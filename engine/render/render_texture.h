#pragma once
#include <memory>
#include <string>

#include "engine/render/texture_2d.h"

namespace engine {

// A picture a camera draws into and a material shows.
//
// Contract with the frontend: a camera whose `targetTexture` is set draws into
// that render texture (not onto the screen) every frame while it is active and
// enabled, and once more for each Camera::Render() request; a material whose
// `mainTexture` is this render texture (or a UI TextureImage showing it) shows the
// last picture drawn. The engine keeps only the state; the pixels live with the
// frontend, so they are never readable from game code.
class RenderTexture : public Texture2D {
 public:
  RenderTexture(std::string name, int width, int height, int depthBits = 24)
      : Texture2D(std::move(name), width, height, NoPixels{}), depthBits_(depthBits) {}
  static std::shared_ptr<RenderTexture> Create(std::string name, int width, int height, int depthBits = 24) {
    return std::make_shared<RenderTexture>(std::move(name), width, height, depthBits);
  }

  int DepthBits() const { return depthBits_; }

 private:
  int depthBits_;
};

}  // namespace engine

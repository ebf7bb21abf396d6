#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_texture.h"
#include "engine/scene/component.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  float depth = 0.0f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  // Null draws to the screen; set, the camera draws into it instead (see render_texture.h).
  std::shared_ptr<RenderTexture> targetTexture;
  // False: a camera with a target texture draws it once and then only when Render() asks
  // again (a still picture, such as a whole-track map, costs nothing after its first frame).
  bool drawEveryFrame = true;

  // First enabled camera tagged "ViewCamera" of the current runtime (in enable order).
  static Camera* Main();
  // Enabled cameras of the current runtime, in enable order.
  static std::vector<Camera*> AllCameras();
  // The same into a list the caller keeps, so a frame need not allocate.
  static void AllCameras(std::vector<Camera*>& out);

  // Requests one render; the frontend draws, the count is state for tests.
  void Render() { ++renderCount_; }
  int RenderCount() const { return renderCount_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  int renderCount_ = 0;
};

}  // namespace engine

#pragma once
#include <memory>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {
class Camera;
class Material;
}  // namespace engine

namespace game {

// The two rigs that feed an on-screen surface: each copies a point on the car
// every frame, and tints the surface's material on while enabled, off while not.
// Their cameras draw into a render texture that the surface material shows.

// Mini-map: moves the transform in `transform` onto the map point above the car.
class GpsCam : public engine::Component {
 public:
  std::shared_ptr<engine::Material> MiniMapMaterial;
  engine::Color MiniMapOffColor = engine::Color::Black();
  engine::Color MiniMapOnColor{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Handle<engine::Transform> transform;
  engine::Handle<engine::Transform> mapTarget;
  engine::Handle<engine::Camera> camera;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
};

// Rear-view mirror: moves its own transform onto the mirror point. Switched off
// while its object stays active, it draws its camera once more.
class MirrorCam : public engine::Component {
 public:
  std::shared_ptr<engine::Material> RearViewMaterial;
  engine::Color RearViewOffColor = engine::Color::Black();
  engine::Color RearViewOnColor{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Handle<engine::Camera> camera;
  engine::Handle<engine::Transform> mirrorTarget;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
};

}  // namespace game

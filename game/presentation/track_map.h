#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Camera;
class Image;
class RectTransform;
}  // namespace engine

namespace game {

// The racers as dots over the lap race's mini-map, a still picture of the whole track
// from its camera straight above: every frame each car still racing gets a dot where
// that camera sees it, in its standings colour; the player's dot is larger, ringed and
// on top. Dots without a car hide.
class TrackMap : public engine::Component {
 public:
  engine::Handle<engine::Camera> camera;                 // orthographic, looking straight down
  engine::Handle<engine::RectTransform> surface;         // where the camera's picture is shown
  std::vector<engine::Handle<engine::Image>> dots;       // the other cars'
  engine::Handle<engine::Image> playerDot, playerRing;

  // Where a world point shows on the surface, in screen units; false without a camera
  // and surface or outside the map.
  bool MapPoint(engine::Vec3 world, engine::Vec2& out) const;

  void OnFrame() override;
};

}  // namespace game

#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Camera;
}

namespace vehicle_kit {

class CarController;

enum class CameraMode { Chase, Cinematic };

// Chase camera of the vehicle package. Follows the registered player vehicle;
// its mode changes only while camera changes are allowed.
class CameraRig : public engine::Component {
 public:
  CameraMode mode = CameraMode::Chase;
  bool canChangeCamera = true;
  engine::Handle<CarController> target;
  float distance = 7.0f;
  float height = 2.6f;
  float followSharpness = 6.0f;

  void SetCinematicMode(bool on) { mode = on ? CameraMode::Cinematic : CameraMode::Chase; }
  bool CinematicMode() const { return mode == CameraMode::Cinematic; }
  // Asks for another mode; refused while changes are not allowed.
  bool RequestMode(CameraMode m);

  void OnFrame() override;
  void OnAfterFrame() override;
};

}  // namespace vehicle_kit

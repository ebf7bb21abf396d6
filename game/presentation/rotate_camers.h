#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace game {

// Showroom orbit about the displayed vehicle models: a one-finger horizontal
// drag spins it (and zooms the main camera in toward 50 degrees), otherwise it
// settles into a slow idle spin and zooms back out toward 60.
class RotateCamers : public engine::Component {
 public:
  static constexpr float kMaxDrag = 2.0f;  // screen pixels per frame counted

  float cameraRotateSpeed = 5.0f;
  engine::Handle<engine::Transform> VehicleModels;

  // Degrees turned per frame.
  float Step() const { return x; }

  void OnFrame() override;

 private:
  float x = 0.0f;
  [[maybe_unused]] float y = 0.0f;
  [[maybe_unused]] bool flag = true;
};

}  // namespace game

/*
 * One value, x, carries the spin from frame to frame: touch or idling eases it toward a goal, and
 * the last step turns the object about the pivot by it.
 */
#include "game/presentation/rotate_camers.h"

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"

namespace game {

void RotateCamers::OnFrame() {
  engine::Runtime& rt = GetRuntime();
  const float dt = rt.GetTime().deltaTime;
  const engine::Input& input = rt.Service<engine::Input>();
  engine::Camera* main = engine::Camera::Main();
  if (input.TouchCount() == 1) {
    const engine::Touch& touch = input.GetTouch(0);
    if (touch.phase == engine::TouchPhase::Moved) {
      const float drag = engine::Clamp(touch.deltaPosition.x, -kMaxDrag, kMaxDrag);
      // At the default speed a full drag aims for 2 * 5 = 10 degrees per frame. A resting finger
      // leaves x alone, so the spin goes on.
      x = engine::Lerp(x, drag * cameraRotateSpeed, dt * 3.0f);
      if (main) {
        main->fieldOfView = engine::Clamp(main->fieldOfView, 50.0f, 60.0f);
        main->fieldOfView = engine::Lerp(main->fieldOfView, 50.0f, dt);
      }
    }
  } else {
    // Idle goal: 5 * 0.02 = 0.1 degrees per frame, also used with two or more fingers.
    x = engine::Lerp(x, cameraRotateSpeed * 0.02f, dt * 3.0f);
    if (main) main->fieldOfView = engine::Lerp(main->fieldOfView, 60.0f, dt);
  }
  if (engine::Transform* pivot = VehicleModels.Get())
    GetTransform().RotateAround(pivot->Position(), engine::Vec3::Up(), x);
}

}  // namespace game

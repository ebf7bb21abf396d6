#include "vehicle_kit/car_visuals.h"

#include "engine/physics/wheel_collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/car_controller.h"

namespace vehicle_kit {

void WheelVisual::OnAfterFrame() {
  // Only drawing reads the tyre's pose, and it is placed afresh each frame: a frame
  // that nothing draws (headless) need not place it.
  if (!GetRuntime().onRender) return;
  engine::WheelCollider* w = wheel.Get();
  if (!w) return;
  engine::Vec3 position;
  engine::Quat rotation;
  w->GetWorldPose(position, rotation);
  GetTransform().SetPositionAndRotation(position, rotation);
}

void CarLights::OnFrame() {
  if (CarController* c = car.Get()) {
    braking = c->CanDrive() && (c->brakeInput > 0.05f || c->handbrakeInput);
    reversing = c->CanDrive() && c->throttleInput < -0.05f && c->ForwardSpeed() < 0.5f;
  }
  if (applied_ && braking == brakeLit_ && reversing == reverseLit_) return;
  applied_ = true;
  brakeLit_ = braking;
  reverseLit_ = reversing;
  // Each car's lamps have their own material, so one car braking lights no other.
  if (engine::MeshRenderer* r = brakeLights.Get()) r->OwnMaterial().SetColor("_EmissionColor", braking ? brakeGlow : engine::Color::Clear());
  if (engine::MeshRenderer* r = reverseLights.Get())
    r->OwnMaterial().SetColor("_EmissionColor", reversing ? reverseGlow : engine::Color::Clear());
}

}  // namespace vehicle_kit

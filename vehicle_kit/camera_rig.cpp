#include "vehicle_kit/camera_rig.h"

#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/drift_source.h"
#include "vehicle_kit/player_registry.h"

namespace vehicle_kit {

using engine::Vec3;

bool CameraRig::RequestMode(CameraMode m) {
  if (!canChangeCamera) return false;
  mode = m;
  return true;
}

CarController* CameraRig::Followed() const {
  if (CarController* t = target.Get()) return t;
  return PlayerRegistry::Get().PlayerVehicle();
}

engine::Transform& CameraRig::Moved() const {
  if (engine::Camera* cam = camera_.Get()) return cam->GetTransform();
  return GetTransform();
}

void CameraRig::OnCreate() { camera_ = GetSceneObject().GetComponentInChildren<engine::Camera>(true); }

void CameraRig::OnFrame() {
  // A rig marked as fixed never lets its mode change.
  if (GetSceneObject().GetComponent<CameraChangeBlocker>()) canChangeCamera = false;
}

void CameraRig::OnAfterFrame() {
  // After the per-frame hooks, so the camera sees where the car ended up this frame.
  Place(GetRuntime().GetTime().deltaTime, !placed_);
}

Vec3 CameraRig::KeepClearOfWalls(Vec3 focus, Vec3 desired) const {
  // From above the car's roof back to where the camera wants to be: the first static
  // collider in between (a wall, a building) pulls the camera in front of it. Cars and
  // other moving bodies are looked through.
  const Vec3 from = focus + Vec3::Up() * clearanceHeight;
  Vec3 ray = desired - from;
  const float length = ray.Length();
  if (length < 1e-3f) return desired;
  ray = ray * (1.0f / length);
  engine::RaycastHit hit;
  auto& world = GetRuntime().Service<engine::PhysicsWorld>();
  float reach = length + wallMargin;
  Vec3 origin = from;
  // Skip what moves, a few times at most (cars in between).
  for (int tries = 0; tries < 4 && world.Raycast(origin, ray, hit, reach, wallRays_); ++tries) {
    if (!hit.rigidbody) {
      const float d = std::max(0.0f, Distance(from, hit.point) - wallMargin);
      return from + ray * d;
    }
    const float advance = Distance(origin, hit.point) + 0.05f;
    origin = hit.point + ray * 0.05f;
    reach -= advance;
    if (reach <= 0.0f) break;
  }
  return desired;
}

void CameraRig::Place(float dt, bool snap) {
  CarController* car = Followed();
  if (!car) return;
  engine::Transform& moved = Moved();
  const engine::Transform& t = car->GetTransform();
  Vec3 focus = t.Position();
  Vec3 current = moved.Position();
  Vec3 desired;
  if (mode == CameraMode::Cinematic) {
    if (placedMode_ != CameraMode::Cinematic) {
      // Start the orbit where the camera stands, so the switch does not jump.
      Vec3 rel = current - focus;
      orbitAngle_ = (rel.x * rel.x + rel.z * rel.z) > 1e-4f ? std::atan2(rel.x, rel.z) * engine::kRad2Deg : 0.0f;
    }
    orbitAngle_ = std::fmod(orbitAngle_ + orbitSpeed * dt, 360.0f);
    float a = orbitAngle_ * engine::kDeg2Rad;
    desired = focus + Vec3{std::sin(a), 0.0f, std::cos(a)} * orbitRadius + Vec3::Up() * orbitHeight;
  } else {
    Vec3 forward = t.Forward();
    forward.y = 0.0f;
    forward = forward.Normalized();
    if (forward == Vec3::Zero()) forward = Vec3::Forward();
    desired = focus - forward * distance + Vec3::Up() * height;
  }
  desired = KeepClearOfWalls(focus, desired);
  placedMode_ = mode;
  placed_ = true;
  float k = snap ? 1.0f : 1.0f - std::exp(-followSharpness * dt);
  Vec3 next = engine::Lerp(current, desired, k);
  // Easing in must not carry the camera through a wall either.
  if (mode == CameraMode::Chase) next = KeepClearOfWalls(focus, next);
  moved.SetPosition(next);
  moved.LookAt(focus + Vec3::Up() * lookHeight);
}

}  // namespace vehicle_kit

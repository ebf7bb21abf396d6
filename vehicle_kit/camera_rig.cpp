#include "vehicle_kit/camera_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_registry.h"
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

Vec3 CameraRig::KeepClearOfCars(const CarController& followed, Vec3 focus, Vec3 desired) const {
  const Vec3 from = focus + Vec3::Up() * clearanceHeight;
  const Vec3 ray = desired - from;
  const float length = ray.Length();
  if (length < 1e-3f) return desired;
  const Vec3 half = carHalfSize + Vec3::One() * carMargin;
  const float reach = length + half.z + half.x;  // a car farther than this from both ends is clear
  float nearest = 1.0f;  // share of the ray up to the first car it enters
  for (const CarRegistry::Entry& e : CarRegistry::Get().Cars()) {
    if (e.car == &followed) continue;
    const engine::Transform& t = e.car->GetTransform();
    const Vec3 centre = t.TransformPoint({0.0f, carCentreHeight, 0.0f});
    if (Distance(centre, desired) > reach && Distance(centre, from) > reach) continue;
    // The segment in the car's own axes against its box (slabs).
    const Vec3 a = t.InverseTransformPoint(from) - Vec3{0.0f, carCentreHeight, 0.0f};
    const Vec3 d = t.InverseTransformDirection(ray);
    float enter = 0.0f, leave = 1.0f;
    const float o[3] = {a.x, a.y, a.z}, v[3] = {d.x, d.y, d.z}, h[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3 && enter <= leave; ++i) {
      if (std::fabs(v[i]) < 1e-6f) {
        if (std::fabs(o[i]) > h[i]) leave = -1.0f;
        continue;
      }
      float t0 = (-h[i] - o[i]) / v[i], t1 = (h[i] - o[i]) / v[i];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
    }
    if (enter <= leave) nearest = std::min(nearest, enter);
  }
  return nearest < 1.0f ? from + ray * nearest : desired;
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
  desired = KeepClear(*car, focus, desired);
  placedMode_ = mode;
  placed_ = true;
  float k = snap ? 1.0f : 1.0f - std::exp(-followSharpness * dt);
  Vec3 next = engine::Lerp(current, desired, k);
  // Easing in must not carry the camera through a wall or a car either.
  if (mode == CameraMode::Chase) next = KeepClear(*car, focus, next);
  moved.SetPosition(next);
  // Pulled in close (a car right behind), it looks up the road rather than down at the roof.
  float look = lookHeight;
  if (mode == CameraMode::Chase && distance > 0.0f) {
    const float reach = std::hypot(next.x - focus.x, next.z - focus.z);
    look += closeLookRise * engine::Clamp01(1.0f - reach / distance);
  }
  moved.LookAt(focus + Vec3::Up() * look);
}

}  // namespace vehicle_kit

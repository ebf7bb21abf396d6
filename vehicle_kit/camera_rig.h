#pragma once
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace vehicle_kit {

class CarController;

enum class CameraMode { Chase, Cinematic };

// Chase camera of the vehicle package. Follows `target`, or the registered
// player vehicle when none is set; cinematic mode slowly circles the target.
// Moves the camera on its object or below it, else its own transform. Its mode
// changes through RequestMode only while camera changes are allowed.
class CameraRig : public engine::Component {
 public:
  CameraMode mode = CameraMode::Chase;
  bool canChangeCamera = true;
  engine::Handle<CarController> target;
  float distance = 7.0f;          // behind the target, chase mode
  float height = 2.6f;            // above the target, chase mode
  float lookHeight = 1.0f;        // the point looked at, above the target's origin
  float followSharpness = 6.0f;   // 1/s; higher follows more tightly
  float orbitRadius = 11.0f;      // cinematic mode
  float orbitHeight = 3.5f;
  float orbitSpeed = 12.0f;       // degrees per second
  float clearanceHeight = 1.8f;   // the wall check starts this far above the target (over its roof)
  float wallMargin = 0.4f;        // the camera keeps this far in front of a wall
  // Other cars as boxes about their origin, reaching up over the camera's height: the
  // camera stays in front of them (by carMargin), as it stays out of walls, so no car
  // close behind fills the lower screen.
  engine::Vec3 carHalfSize{1.0f, 1.6f, 2.25f};
  float carCentreHeight = 0.8f;
  float carMargin = 0.3f;
  float closeLookRise = 1.8f;     // metres the look point rises as the camera is pulled in to the car

  void SetCinematicMode(bool on) { mode = on ? CameraMode::Cinematic : CameraMode::Chase; }
  bool CinematicMode() const { return mode == CameraMode::Cinematic; }
  // Asks for another mode; refused (false) while changes are not allowed.
  bool RequestMode(CameraMode m);

  // What the rig follows this frame: `target`, else the player vehicle.
  CarController* Followed() const;
  // The transform the rig moves.
  engine::Transform& Moved() const;
  float OrbitAngle() const { return orbitAngle_; }

  void OnCreate() override;
  void OnFrame() override;
  void OnAfterFrame() override;

 private:
  void Place(float dt, bool snap);
  // `desired`, or the point in front of the first wall between it and the target.
  engine::Vec3 KeepClearOfWalls(engine::Vec3 focus, engine::Vec3 desired) const;
  // `desired`, or the point in front of the first other car between it and the target.
  engine::Vec3 KeepClearOfCars(const CarController& followed, engine::Vec3 focus, engine::Vec3 desired) const;
  engine::Vec3 KeepClear(const CarController& followed, engine::Vec3 focus, engine::Vec3 desired) const {
    return KeepClearOfCars(followed, focus, KeepClearOfWalls(focus, desired));
  }
  engine::Handle<engine::Camera> camera_;
  // The walls around the camera's rays, kept from frame to frame.
  mutable engine::RayRegion wallRays_;
  float orbitAngle_ = 0.0f;  // degrees about the target, cinematic mode
  bool placed_ = false;
  CameraMode placedMode_ = CameraMode::Chase;
};

}  // namespace vehicle_kit

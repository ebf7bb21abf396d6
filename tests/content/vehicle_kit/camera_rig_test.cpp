// The camera rig: the change blocker, mode requests, chase and cinematic framing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "kit_test_support.h"
#include "vehicle_kit/camera_rig.h"
#include "vehicle_kit/drift_source.h"
#include "vehicle_kit/player_registry.h"

namespace {

using engine::Vec3;
using vehicle_kit::CameraMode;
using vehicle_kit::CameraRig;
using vehicle_kit::CarController;

class Blocker : public vehicle_kit::CameraChangeBlocker {};

class CameraRigTest : public kit_test::KitCarTest {
 protected:
  CameraRig& MakeRig(CarController* target, bool cameraChild = false) {
    engine::SceneObject& obj = Create("Camera Rig");
    if (cameraChild) Create("Main Camera", &obj.GetTransform()).AddComponent<engine::Camera>();
    auto& rig = obj.AddComponent<CameraRig>();
    rig.target = target;
    return rig;
  }
  static float Horizontal(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(CameraRigTest, ABlockerOnItsObjectStopsModeChangesEveryFrame) {
  CameraRig& rig = MakeRig(nullptr);
  Frames(1);
  EXPECT_TRUE(rig.canChangeCamera);
  EXPECT_TRUE(rig.RequestMode(CameraMode::Cinematic));
  EXPECT_EQ(rig.mode, CameraMode::Cinematic);

  rig.GetSceneObject().AddComponent<Blocker>();
  Frames(1);
  EXPECT_FALSE(rig.canChangeCamera);
  EXPECT_FALSE(rig.RequestMode(CameraMode::Chase));
  EXPECT_EQ(rig.mode, CameraMode::Cinematic);
  // Set back from outside, it is cleared again on the next frame.
  rig.canChangeCamera = true;
  Frames(1);
  EXPECT_FALSE(rig.canChangeCamera);
  // The finish sequence switches to cinematic directly, blocked or not.
  rig.SetCinematicMode(false);
  EXPECT_FALSE(rig.CinematicMode());
}

TEST_F(CameraRigTest, ABlockerElsewhereLeavesTheRigAlone) {
  CameraRig& rig = MakeRig(nullptr);
  Create("Other").AddComponent<Blocker>();
  Frames(2);
  EXPECT_TRUE(rig.canChangeCamera);
}

TEST_F(CameraRigTest, ChaseModeSitsBehindAndAboveTheMovingTarget) {
  CarController& car = MakeCar(Driven());
  CameraRig& rig = MakeRig(&car);
  SpeedUpTo(car, 60.0f);
  Seconds(2.0f);  // steady speed: the smoothing has caught up
  Vec3 target = car.GetTransform().Position();
  Vec3 cam = rig.GetTransform().Position();
  EXPECT_LT(cam.z, target.z);  // behind: the car drives along +z
  EXPECT_NEAR(cam.y - target.y, rig.height, 0.3f);
  EXPECT_GT(Horizontal(cam, target), 0.5f * rig.distance);
  EXPECT_LT(Horizontal(cam, target), 2.0f * rig.distance);
  Vec3 toTarget = (target + Vec3::Up() * rig.lookHeight - cam).Normalized();
  EXPECT_LT(engine::Angle(rig.GetTransform().Forward(), toTarget), 1.0f);
}

TEST_F(CameraRigTest, FollowsThePlayerVehicleWhenNoTargetIsSet) {
  CarController& car = MakeCar(Driven(), {40, 0.05f, 10});
  vehicle_kit::PlayerRegistry::Get().RegisterPlayerVehicle(car, true);
  CameraRig& rig = MakeRig(nullptr);
  Frames(3);
  EXPECT_EQ(rig.Followed(), &car);
  EXPECT_LT(Horizontal(rig.GetTransform().Position(), car.GetTransform().Position()), 2.0f * rig.distance);
}

TEST_F(CameraRigTest, CinematicModeCirclesTheTargetSlowly) {
  CarController& car = MakeCar(Driven());
  CameraRig& rig = MakeRig(&car, /*cameraChild=*/true);
  Seconds(1.0f);
  rig.SetCinematicMode(true);
  Seconds(3.0f);
  engine::Transform& cam = rig.Moved();
  ASSERT_NE(&cam, &rig.GetTransform());  // the camera below the rig is what moves
  Vec3 target = car.GetTransform().Position();
  EXPECT_NEAR(Horizontal(cam.Position(), target), rig.orbitRadius, 1.0f);
  float before = rig.OrbitAngle();
  Seconds(2.0f);
  float turned = engine::DeltaAngle(before, rig.OrbitAngle());
  EXPECT_NEAR(turned, rig.orbitSpeed * 2.0f, 1.0f);
  EXPECT_NEAR(Horizontal(cam.Position(), target), rig.orbitRadius, 0.5f);
  Vec3 toTarget = (target + Vec3::Up() * rig.lookHeight - cam.Position()).Normalized();
  EXPECT_LT(engine::Angle(cam.Forward(), toTarget), 1.0f);
}

}  // namespace

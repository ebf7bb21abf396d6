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

// Checks where the camera rig puts the camera and what may change its mode. The tests make a rig
// with or without a target car, let frames or seconds pass, and then read the pose it has settled
// into, which is why distances are held to tolerances. The empty subclass gives them a blocker
// component to attach; the rig heeds one on its own object and refuses mode requests while it is
// there.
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
  // A wide band, as the smoothed camera may trail a moving car: a distance of 6 would allow 3 to
  // 12 m.
  EXPECT_GT(Horizontal(cam, target), 0.5f * rig.distance);
  EXPECT_LT(Horizontal(cam, target), 2.0f * rig.distance);
  // The rig aims at a point lookHeight above the car's origin, so the expected direction is raised
  // by the same amount.
  Vec3 toTarget = (target + Vec3::Up() * rig.lookHeight - cam).Normalized();
  EXPECT_LT(engine::Angle(rig.GetTransform().Forward(), toTarget), 1.0f);
}

// On a grid the next car stands a row behind, closer than the chase distance: the
// camera stays in the gap in front of it (never inside it), still looking at the car.
TEST_F(CameraRigTest, ChaseModeKeepsInFrontOfACarCloseBehind) {
  struct Case {
    const char* what;
    float behind;  // metres from the followed car's origin back to the other car's
    float side;
  } cases[] = {{"a row behind", 6.5f, 0.0f}, {"nose to tail", 4.8f, 0.0f}, {"offset half a car", 6.5f, 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarController& car = MakeCar(Driven());
    CarController& other = MakeCar({}, {c.side, 0.05f, -c.behind}, "Behind");
    CameraRig& rig = MakeRig(&car);
    Seconds(1.0f);
    const Vec3 cam = rig.GetTransform().Position();
    const Vec3 otherNose = other.GetTransform().Position() + Vec3{0, 0, 2.1f};
    EXPECT_GT(cam.z, otherNose.z) << "in front of the other car's nose";
    EXPECT_LT(cam.z, car.GetTransform().Position().z - 2.1f) << "behind the followed car's tail";
    EXPECT_GT(cam.y, 1.5f);
    EXPECT_GT(rig.GetTransform().Forward().z, 0.9f) << "looking up the road";
    runtime.Destroy(car.GetSceneObject());
    runtime.Destroy(other.GetSceneObject());
    runtime.Destroy(rig.GetSceneObject());
    Frames(1);
  }
  // With nobody behind, it sits at its full distance.
  CarController& alone = MakeCar(Driven());
  CameraRig& rig = MakeRig(&alone);
  Seconds(1.0f);
  EXPECT_NEAR(Horizontal(rig.GetTransform().Position(), alone.GetTransform().Position()), rig.distance, 0.2f);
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
  // Lets the chase view settle first, so the switch starts from a normal driving shot.
  Seconds(1.0f);
  rig.SetCinematicMode(true);
  Seconds(3.0f);
  engine::Transform& cam = rig.Moved();
  ASSERT_NE(&cam, &rig.GetTransform());  // the camera below the rig is what moves
  Vec3 target = car.GetTransform().Position();
  EXPECT_NEAR(Horizontal(cam.Position(), target), rig.orbitRadius, 1.0f);
  float before = rig.OrbitAngle();
  Seconds(2.0f);
  // DeltaAngle takes the shortest signed turn, so passing 360 does no harm: 350 to 10 gives 20. It
  // can only measure turns under 180 degrees.
  float turned = engine::DeltaAngle(before, rig.OrbitAngle());
  EXPECT_NEAR(turned, rig.orbitSpeed * 2.0f, 1.0f);
  // The car is given no input, so the target read earlier still serves. The tolerance is tighter
  // than before because the camera has had two more seconds to reach its circle.
  EXPECT_NEAR(Horizontal(cam.Position(), target), rig.orbitRadius, 0.5f);
  Vec3 toTarget = (target + Vec3::Up() * rig.lookHeight - cam.Position()).Normalized();
  EXPECT_LT(engine::Angle(cam.Forward(), toTarget), 1.0f);
}

}  // namespace

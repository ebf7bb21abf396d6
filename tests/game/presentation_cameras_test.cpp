/*
 * Drives the race and showroom cameras through a headless runtime and checks where they stand,
 * which way they look and what they switch on. A rig is built and configured inside a build scope,
 * so its fields are set before its create runs; the test then advances frames by hand and compares
 * transforms, fields of view, material tints or render counts. Expected values are worked out from
 * the frame length, which makes the number and order of frames part of each check. The dolly tests
 * add a HUD and detect the hand-over by counting its start-light routines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "game/presentation/ariel_cam.h"
#include "game/presentation/driver_cam.h"
#include "game/presentation/rotate_camers.h"
#include "game/presentation/starting_grid_dolly_cam.h"
#include "game/presentation/static_cam.h"
#include "game/presentation/surface_cams.h"
#include "game/presentation/ui_manager.h"
#include "presentation_test_scene.h"

namespace presentation_test {
namespace {

using engine::Quat;
using engine::Vec3;

// Compares axis by axis, so tol bounds the error of each component rather than the distance
// between the two points. It serves for directions as well as positions.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraRigTest : public testing_support::RuntimeTest {
 protected:
  // Builds an object that carries a Camera and the rig T, and lets configure fill the rig in
  // before its create sees the fields. The returned reference stays usable until the test destroys
  // the object.
  template <class T, class Configure>
  T& Rig(const std::string& name, Configure configure) {
    // Held until the return, so configure still runs inside it. Without the scope the rig would be
    // created with its targets unset.
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& o = Create(name);
    // Added before the rig so that configure can already find the Camera on the same object, as
    // the driver view test does to set the default field of view.
    o.AddComponent<engine::Camera>();
    T& rig = o.AddComponent<T>();
    configure(rig);
    return rig;
  }
  // Makes a bare object to serve as a target or mounting point; tests keep the reference to move
  // it later.
  engine::Transform& Point(const std::string& name, Vec3 at, Quat rotation = Quat::Identity()) {
    engine::Transform& t = Create(name).GetTransform();
    t.SetPositionAndRotation(at, rotation);
    return t;
  }
};

// Speed is in degrees per second, seconds is the simulated time, and the two angles are in
// degrees.
struct OrbitCase {
  float speed, initial, seconds, angle;
};

// 350 + 90 x 0.2 = 368 wraps to 8, and 5 - 90 x 0.1 = -4 wraps to 356. The third case pins the
// boundary: exactly 360 with no speed stays 360 and does not become 0.
TEST_F(CameraRigTest, ArielOrbitAngleWrapsOncePerFrame) {
  for (const OrbitCase& c : {OrbitCase{90, 350, 0.2f, 8}, OrbitCase{-90, 5, 0.1f, 356}, OrbitCase{0, 360, 0.1f, 360}}) {
    SCOPED_TRACE(c.initial);
    engine::Transform& target = Point("Target", {});
    auto& cam = Rig<game::ArielCam>("Aerial", [&](game::ArielCam& r) {
      r.Target = target;
      r._transform = r.GetTransform();
      r.OrbitSpeed = c.speed;
      r.InitialAngle = c.initial;
    });
    RunFor(c.seconds);
    EXPECT_NEAR(cam.OrbitAngle(), c.angle, 1e-3f);
    runtime.Destroy(cam.GetSceneObject());
    runtime.Destroy(target.GetSceneObject());
    // A frame of zero length closes the case after the destroys without adding game time to the
    // next one.
    Frames(1, 0.0f);
  }
}

// With the offset (0, 5, -10) and the target at (10, 0, 20), angle 0 gives (10, 5, 10). A yaw of
// 90 turns the -z part into -x, giving (0, 5, 20), and 180 puts the camera on the far side at z =
// 30.
TEST_F(CameraRigTest, ArielStandsAtTheWorldOffsetTurnedByTheAngleAndLooksAtTheTarget) {
  // The target's own heading plays no part.
  engine::Transform& target = Point("Target", {10, 0, 20}, Quat::Euler(0, 137, 0));
  const struct {
    float angle;
    Vec3 at;
  } cases[] = {{0, {10, 5, 10}}, {90, {0, 5, 20}}, {180, {10, 5, 30}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    auto& cam = Rig<game::ArielCam>("Aerial", [&](game::ArielCam& r) {
      r.Target = target;
      r._transform = r.GetTransform();
      r.Offset = {0, 5, -10};
      r.InitialAngle = c.angle;
    });
    Frames(1);
    const engine::Transform& t = cam.GetTransform();
    ExpectNear(t.Position(), c.at);
    ExpectNear(t.Forward(), (target.Position() - c.at).Normalized());
    runtime.Destroy(cam.GetSceneObject());
    Frames(1, 0.0f);
  }
}

// Three frames run without a target but the message count must be 1, so the error may not be
// logged per frame. The position is set after the build, which shows that the frames leave it
// alone.
TEST_F(CameraRigTest, ArielWithoutTargetSaysSoOnceAndStaysPut) {
  auto& cam = Rig<game::ArielCam>("Aerial", [](game::ArielCam& r) { r._transform = r.GetTransform(); });
  cam.GetTransform().SetPosition({1, 2, 3});
  Frames(3);
  EXPECT_EQ(log.Count("Ariel Cam Error: A Target Game Object must be assigned."), 1);
  ExpectNear(cam.GetTransform().Position(), {1, 2, 3});
}

// The expected view is the smaller of default + speed and 50: 30 + 12 = 42, while 30 + 35 = 65 is
// cut to 50. The last case shows that the limit also applies at rest, as a default of 60 comes
// down to 50.
TEST_F(CameraRigTest, DriverViewWidensWithSpeedUpToFifty) {
  const struct {
    float defaultFov, speed, fov;
  } cases[] = {{30, 12, 42}, {30, 20, 50}, {30, 35, 50}, {60, 0, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    // Declared outside the block because the car and seat are used after it; the block's end
    // closes this build scope before Rig opens its own.
    game::CarEngine* car = nullptr;
    engine::Transform* seat = nullptr;
    {
      engine::Runtime::BuildScope scope(runtime);
      car = &MakeCar(runtime, "Car");
      // The seat is a child of the car, so it travels with the body the test sets moving.
      seat = &Create("Seat", &car->GetTransform()).GetTransform();
    }
    auto& cam = Rig<game::DriverCam>("Driver Camera", [&](game::DriverCam& r) {
      r._car = car;
      r._target = *seat;
      r.GetSceneObject().GetComponent<engine::Camera>()->fieldOfView = c.defaultFov;
    });
    // Sideways: the view widens with the speed whichever way the car moves.
    car->GetSceneObject().GetComponent<engine::Rigidbody>()->SetVelocity(Vec3{c.speed / 3.2369363f, 0, 0});
    runtime.Frame(0.02f);
    EXPECT_NEAR(cam._cam->fieldOfView, c.fov, 1e-3f);
    runtime.Destroy(cam.GetSceneObject());
    runtime.Destroy(car->GetSceneObject());
    Frames(1, 0.0f);
  }
}

// Position and rotation are treated differently: the position is on the seat after one frame,
// while the rotation covers 0.3 of the 90 degree turn and reads 27. The frame before the move
// settles the camera at the first pose, so the easing starts from yaw 0.
TEST_F(CameraRigTest, DriverViewSitsOnTheSeatAndEasesItsRotation) {
  engine::Transform& seat = Point("Seat", {0, 1, 0});
  auto& cam = Rig<game::DriverCam>("Driver Camera", [&](game::DriverCam& r) { r._target = seat; });
  runtime.Frame(0.02f);
  ExpectNear(cam.GetTransform().Position(), {0, 1, 0});
  seat.SetPositionAndRotation({3, 1, 4}, Quat::Euler(0, 90, 0));
  // One physics step of 0.02 s: 15 x 1 x 0.02 = 0.3 of the way round.
  runtime.Frame(0.02f);
  ExpectNear(cam.GetTransform().Position(), {3, 1, 4});
  EXPECT_NEAR(cam.GetTransform().EulerAngles().y, 27.0f, 0.05f);
}

// The mirror and the mini-map share their pattern; each case names what differs.
TEST_F(CameraRigTest, SurfaceRigsTintOnWhileEnabledAndFollowTheirPoint) {
  auto mirrorMat = engine::Material::Create("Mirror");
  auto mapMat = engine::Material::Create("MiniMap");
  engine::Transform& mirrorPoint = Point("Mirror Point", {1, 2, 3}, Quat::Euler(0, 180, 0));
  engine::Transform& mapPoint = Point("Map Point", {0, 60, 0}, Quat::Euler(90, 0, 0));
  engine::Transform& mapMoved = Point("Map Rig", {});
  // The tint is expected straight after the build, before a frame has run, so enabling the
  // component is what sets it.
  auto& mirror = Rig<game::MirrorCam>("Mirror Camera", [&](game::MirrorCam& r) {
    r.RearViewMaterial = mirrorMat;
    r.mirrorTarget = mirrorPoint;
  });
  auto& gps = Rig<game::GpsCam>("Gps Camera", [&](game::GpsCam& r) {
    r.MiniMapMaterial = mapMat;
    r.mapTarget = mapPoint;
    r.transform = mapMoved;
  });
  const engine::Color on{0.5f, 0.5f, 0.5f, 1.0f};
  EXPECT_EQ(mirrorMat->GetColor("_Color"), on);
  EXPECT_EQ(mapMat->GetColor("_Color"), on);
  // The test never assigns camera; the rig finds the Camera on its own object.
  EXPECT_EQ(mirror.camera.Get(), mirror.GetSceneObject().GetComponent<engine::Camera>());
  Frames(1);
  ExpectNear(mirror.GetTransform().Position(), {1, 2, 3});
  EXPECT_NEAR(mirror.GetTransform().EulerAngles().y, 180.0f, 1e-2f);
  ExpectNear(mapMoved.Position(), {0, 60, 0});
  // A pitch of 90 degrees turns forward from +z to straight down, the view a map needs.
  ExpectNear(mapMoved.Forward(), {0, -1, 0});
  ExpectNear(gps.GetTransform().Position(), {0, 0, 0});  // the GPS rig moves its `transform`, not itself

  // Switching the component off keeps the mirror's last picture; deactivating the object does not render.
  const int renders = mirror.camera->RenderCount();
  // Disabling the component blackens both materials, but just the mirror renders once more; the
  // GPS count stays at 0.
  mirror.SetEnabled(false);
  gps.SetEnabled(false);
  EXPECT_EQ(mirrorMat->GetColor("_Color"), engine::Color::Black());
  EXPECT_EQ(mapMat->GetColor("_Color"), engine::Color::Black());
  EXPECT_EQ(mirror.camera->RenderCount(), renders + 1);
  EXPECT_EQ(gps.camera->RenderCount(), 0);
  mirror.SetEnabled(true);
  EXPECT_EQ(mirrorMat->GetColor("_Color"), on);
  // Deactivating the object blackens the material as well, yet the render count must stay where
  // the earlier disable left it.
  mirror.GetSceneObject().SetActive(false);
  EXPECT_EQ(mirrorMat->GetColor("_Color"), engine::Color::Black());
  EXPECT_EQ(mirror.camera->RenderCount(), renders + 1);
}

// Covers three situations in order, each relying on the rotation left by the one before: a normal
// turn to +x, a target at zero distance that gives no direction to look in, and tracking switched
// off.
TEST_F(CameraRigTest, StaticCamOnlyTurnsTowardItsTarget) {
  engine::Transform& target = Point("Car", {10, 0, 0});
  auto& cam = Rig<game::StaticCam>("Trackside", [&](game::StaticCam& r) { r.target = target; });
  cam.GetTransform().SetPosition({0, 0, 0});
  Frames(1);
  ExpectNear(cam.GetTransform().Forward(), {1, 0, 0});
  ExpectNear(cam.GetTransform().Position(), {0, 0, 0});
  // On the camera's own spot: the last rotation stays.
  target.SetPosition({0, 0, 0});
  Frames(1);
  ExpectNear(cam.GetTransform().Forward(), {1, 0, 0});
  // Not tracking: never turns.
  cam.TrackTarget = false;
  target.SetPosition({0, 0, -10});
  Frames(1);
  ExpectNear(cam.GetTransform().Forward(), {1, 0, 0});
}

// Walks one gesture through its phases: finger down, drag, then a second finger. Each expectation
// starts from the step and field of view left by the previous frame, so the phases cannot be
// reordered.
TEST_F(CameraRigTest, ShowroomOrbitFollowsOneFingerAndIdlesOtherwise) {
  engine::Input& input = runtime.Service<engine::Input>();
  engine::Transform& models = Point("VehicleModels", {0, 0, 0});
  auto& orbit = Rig<game::RotateCamers>("Showroom Camera", [&](game::RotateCamers& r) { r.VehicleModels = models; });
  orbit.GetSceneObject().SetTag("ViewCamera");
  engine::Camera& cam = *orbit.GetSceneObject().GetComponent<engine::Camera>();
  orbit.GetTransform().SetPosition({0, 0, -10});
  cam.fieldOfView = 70.0f;
  const float dt = 0.05f;

  // One finger, 40 pixels in one frame: counts as 2, x moves 3 dt of the way to 2 x 5.
  input.BeginTouch(0, {100, 100});
  runtime.Frame(dt);
  const float afterBegin = orbit.Step();  // began: no drag yet, and no idle spin either
  EXPECT_FLOAT_EQ(afterBegin, 0.0f);
  EXPECT_FLOAT_EQ(cam.fieldOfView, 70.0f);
  input.MoveTouch(0, {140, 100});
  runtime.Frame(dt);
  // The step starts at 0 and its goal is 2 x 5 = 10, so one frame at 3 x 0.05 = 0.15 gives 1.5
  // degrees.
  EXPECT_NEAR(orbit.Step(), 10.0f * 0.15f, 1e-4f);
  // The expected 59.5 is counted from 60, not from the 70 set above, so the first dragged frame
  // does not carry the wider view over.
  EXPECT_NEAR(cam.fieldOfView, 60.0f - 10.0f * dt, 1e-3f);
  // The models stand at the origin, so turning the starting point about the up axis by this
  // frame's step gives the new position directly.
  const Vec3 turned = Quat::AngleAxis(orbit.Step(), Vec3::Up()) * Vec3{0, 0, -10};
  ExpectNear(orbit.GetTransform().Position(), turned);

  // Two fingers behave as none: x settles toward 0.1 degree per frame, the view back toward 60.
  input.BeginTouch(1, {300, 100});
  // Both values are read before the frame because the expectations are relative to them: 1.5 moves
  // to 1.5 - 1.4 x 0.15 = 1.29, and 59.5 moves to 59.525.
  const float x = orbit.Step();
  const float fov = cam.fieldOfView;
  runtime.Frame(dt);
  EXPECT_NEAR(orbit.Step(), x + (0.1f - x) * 0.15f, 1e-4f);
  EXPECT_NEAR(cam.fieldOfView, fov + (60.0f - fov) * dt, 1e-3f);
}

// Adds a bare HUD, a grid point and the dolly. The pointers are null until Build has run.
class DollyTest : public CameraRigTest {
 protected:
  game::UiManager* hud = nullptr;
  game::StartingGridDollyCam* dolly = nullptr;
  engine::Transform* grid = nullptr;

  // The start position is set before the dolly component is added, and configure runs last, so it
  // can replace the target or override the speed before create.
  template <class Configure>
  void Build(Vec3 from, Vec3 gridAt, Quat gridRotation, Configure configure) {
    engine::Runtime::BuildScope scope(runtime);
    hud = &Create("HUD").AddComponent<game::UiManager>();
    grid = &Point("Grid Point", gridAt, gridRotation);
    engine::SceneObject& o = Create("Dolly Camera");
    o.GetTransform().SetPosition(from);
    dolly = &o.AddComponent<game::StartingGridDollyCam>();
    dolly->target = *grid;
    dolly->camManager = hud;
    configure(*dolly);
  }
  // The HUD starts one StartWait itself, so a count of 2 means the dolly has added exactly one
  // more. This holds only while both routines are still running.
  bool HandedOver() const { return hud->RunningRoutines("StartWait") == 2; }
};

// The distance before frame n is 20.5 - n/15. It drops below 10 for n > 157.5 and below 3 for n >
// 262.5, so the start length puts both limits half a frame from a boundary and rounding cannot
// shift the result.
TEST_F(DollyTest, GlidesAtConstantSpeedLooksWhenCloseAndHandsOverOnce) {
  Build({0, 0, 0}, {0, 0, 20.5f}, Quat::Identity(), [](auto&) {});
  // 1/15 unit per frame at 60 fps: under 10 units from frame 158 on, under 3 from frame 263 on (0-based).
  int lookFrame = -1, handOverFrame = -1;
  for (int frame = 0; frame < 300 && handOverFrame < 0; ++frame) {
    Frames(1);
    if (lookFrame < 0 && dolly->lookAtTarget) lookFrame = frame;
    if (!dolly->GetSceneObject().ActiveSelf()) handOverFrame = frame;
    if (frame == 100) ExpectNear(dolly->GetTransform().Position(), {0, 0, 101.0f / 15.0f}, 1e-3f);
  }
  EXPECT_EQ(lookFrame, 158);
  EXPECT_EQ(handOverFrame, 263);
  EXPECT_TRUE(HandedOver());
  ExpectNear(dolly->GetTransform().Forward(), {0, 0, 1});
  Frames(30);
  EXPECT_TRUE(HandedOver());  // once only
}

// The step at this speed is far longer than the 7 units to the goal, so the move must be cut off
// at the goal instead of passing it. The second frame then measures a distance of 0 and hands
// over.
TEST_F(DollyTest, OffsetIsInTheTargetsAxesAndALongStepLandsOnTheGoal) {
  // Turned 90 degrees, the target's right is world -z: the goal is (0, 0, -2).
  Build({0, 0, 5}, {0, 0, 0}, Quat::Euler(0, 90, 0), [](game::StartingGridDollyCam& d) {
    d.targetOffSet = {2, 0, 0};
    d.speed = 1000.0f;
  });
  Frames(1);
  ExpectNear(dolly->GetTransform().Position(), {0, 0, -2}, 1e-5f);
  EXPECT_FALSE(HandedOver());  // measured before the move: 7 units away
  Frames(1);
  EXPECT_TRUE(HandedOver());
}

// The start is 1 unit from the target, inside the limit of 3. Reactivation must bring back the
// placed position and exactly the placed rotation, which is why the quaternion is saved before the
// first frame.
TEST_F(DollyTest, StartingInsideTheStopDistanceHandsOverOnTheFirstFrameAndReactivationRestarts) {
  Build({0, 0, 1}, {0, 0, 0}, Quat::Identity(), [](auto&) {});
  const Quat placed = dolly->GetTransform().Rotation();
  Frames(1);
  EXPECT_TRUE(HandedOver());
  EXPECT_FALSE(dolly->GetSceneObject().ActiveSelf());
  dolly->GetSceneObject().SetActive(true);
  ExpectNear(dolly->GetTransform().Position(), {0, 0, 1});
  EXPECT_EQ(dolly->GetTransform().Rotation(), placed);
  EXPECT_TRUE(dolly->lookAtTarget);  // not cleared by the reset
}

// The dolly starts 4 units from the grid point, so with a target it would hand over within 60
// frames at the default speed. Staying put therefore comes from the missing target.
TEST_F(DollyTest, WithoutTargetStaysAndNeverHandsOver) {
  Build({4, 0, 0}, {0, 0, 0}, Quat::Identity(), [](game::StartingGridDollyCam& d) { d.target = nullptr; });
  Frames(60);
  ExpectNear(dolly->GetTransform().Position(), {4, 0, 0});
  EXPECT_TRUE(dolly->GetSceneObject().ActiveSelf());
  EXPECT_FALSE(HandedOver());
}

}  // namespace
}  // namespace presentation_test

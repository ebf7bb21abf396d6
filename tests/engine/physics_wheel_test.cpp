#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_solver.h"
#include "runtime_fixture.h"
#include "test_car.h"

namespace {

using engine::BoxCollider;
using engine::SceneObject;
using engine::MeshCollider;
using engine::PhysicsWorld;
using engine::Quat;
using engine::Rigidbody;
using engine::Vec3;
using engine::WheelCollider;
using engine::WheelFrictionCurve;
using engine::WheelHit;

using Car = testing_support::TestCar;
constexpr float kRadius = Car::kRadius;
constexpr float kTravel = Car::kTravel;
constexpr float kTarget = Car::kTarget;
constexpr float kRideHeight = Car::kRideHeight;

class WheelColliderTest : public testing_support::RuntimeTest {
 protected:
  static constexpr float kStep = 0.02f;

  PhysicsWorld& World() { return runtime.Service<PhysicsWorld>(); }

  // A flat road, 2 triangles 400 m across, top at y = 0 (or turned by `slopeDeg` about x).
  SceneObject& Road(float slopeDeg = 0.0f) {
    SceneObject& road = Create("Road");
    road.SetTag("Road");
    road.GetTransform().SetRotation(Quat::Euler(slopeDeg, 0, 0));
    const float h = 200.0f;
    road.AddComponent<MeshCollider>().SetMesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}, {0, 2, 1, 0, 3, 2});
    return road;
  }

  // Box chassis of 1500 kg with four wheels, resting at its target height.
  Car MakeCar(Vec3 position = {0, kRideHeight, 0}, Quat rotation = Quat::Identity()) {
    return testing_support::MakeTestCar(runtime, position, rotation);
  }

  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) runtime.Frame(kStep);
  }
  void StepFor(float seconds) { Step(static_cast<int>(seconds / kStep + 0.5f)); }

  // Compression from the visual pose: the wheel centre sits L - x under the hard point.
  static float Compression(const WheelCollider& w) {
    Vec3 pos;
    Quat rot;
    w.GetWorldPose(pos, rot);
    Vec3 hard = w.GetTransform().TransformPoint(w.center);
    return kTravel - Distance(hard, pos);
  }
};

TEST(WheelFrictionCurveTest, RisesToTheExtremumFallsToTheAsymptoteAndStays) {
  const WheelFrictionCurve curve{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
  struct Case {
    float slip, value;
  };
  const Case cases[] = {
      {0.0f, 0.0f},   {0.2f, 1.5f},  {-0.2f, 1.5f},  // q(2 - q) at q = 0.5, times stiffness 2
      {0.4f, 2.0f},   {0.6f, 1.5f},                   // halfway down the smooth step
      {0.8f, 1.0f},   {5.0f, 1.0f}, {-5.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.slip), c.value, 1e-5f) << "slip " << c.slip;
  EXPECT_FLOAT_EQ(curve.Peak(), 2.0f);
}

// The tyre row's impulse J answers the slip it leaves behind:
// J = a f(z0 (1 - J / jNeed)), at most jNeed, on every part of the curve.
TEST(WheelSolverTest, GripImpulseMeetsTheCurveAtTheSlipItLeaves) {
  const WheelFrictionCurve curve{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
  struct Case {
    const char* name;
    float a, jNeed, z0;
    float tolerance;  // on J, relative to jNeed (the falling part is bisected)
  };
  const Case cases[] = {
      {"small slip, grip to spare", 1.0f, 0.5f, 0.1f, 1e-5f},
      {"slip at the extremum", 1.0f, 0.5f, 0.4f, 1e-5f},
      {"slip past the extremum, grip enough", 2.0f, 1.0f, 0.6f, 1e-5f},
      {"slip past the extremum, sliding down the curve", 1.0f, 6.0f, 0.7f, 4e-3f},
      {"far past the asymptote", 1.0f, 6.0f, 5.0f, 4e-3f},
  };
  for (const Case& c : cases) {
    float slip = -1.0f;
    const float j = engine::WheelSolver::SolveGrip(curve, c.a, c.jNeed, c.z0, &slip);
    ASSERT_GE(j, 0.0f) << c.name;
    ASSERT_LE(j, c.jNeed) << c.name;
    EXPECT_NEAR(slip, c.z0 * (1.0f - j / c.jNeed), 1e-6f) << c.name;
    EXPECT_NEAR(j, c.a * curve.Evaluate(slip), c.tolerance * c.jNeed) << c.name;
  }
  // Nothing to stop, no load or no slip: no impulse.
  EXPECT_EQ(engine::WheelSolver::SolveGrip(curve, 1.0f, 0.0f, 0.3f), 0.0f);
  EXPECT_EQ(engine::WheelSolver::SolveGrip(curve, 0.0f, 1.0f, 0.3f), 0.0f);
  EXPECT_EQ(engine::WheelSolver::SolveGrip(curve, 1.0f, 1.0f, 0.0f), 0.0f);
}

TEST_F(WheelColliderTest, ParkedCarSettlesAtItsTargetAndStaysPut) {
  Road();
  Car car = MakeCar();
  StepFor(0.5f);
  const Vec3 start = car.Position();
  StepFor(10.0f);
  EXPECT_LT(Distance(car.Position(), start), 0.01f);
  EXPECT_NEAR(car.Position().y, kRideHeight, 0.005f);
  for (WheelCollider* w : car.wheels) {
    SCOPED_TRACE(w->GetSceneObject().Name());
    ASSERT_TRUE(w->IsGrounded());
    EXPECT_NEAR(w->SprungMass(), 375.0f, 0.5f);
    EXPECT_NEAR(Compression(*w), kTarget * kTravel, 0.003f);
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_TRUE(hit.collider->GetSceneObject().CompareTag("Road"));
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.force, 375.0f * 9.81f, 0.02f * 375.0f * 9.81f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_LT(std::fabs(hit.forwardSlip), 0.01f);
    EXPECT_LT(std::fabs(hit.sidewaysSlip), 0.01f);
    EXPECT_LT(std::fabs(w->Rpm()), 1.0f);
    // The visual wheel touches the road.
    Vec3 pos;
    Quat rot;
    w->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, kRadius, 0.004f);
  }
}

TEST_F(WheelColliderTest, LoadsFollowTheCentreOfMass) {
  Road();
  Car car = MakeCar();
  car.body->SetCenterOfMass({0, 0.3f, 0.65f});  // halfway to the front axle
  StepFor(3.0f);
  const float front = car.FL().SprungMass(), rear = car.RL().SprungMass();
  EXPECT_NEAR(front + rear, 750.0f, 1.0f);
  EXPECT_NEAR(front, 3.0f * rear, 5.0f) << "moments balance about the centre of mass";
  EXPECT_NEAR(car.FR().SprungMass(), front, 0.5f);
  // Each wheel still sits at its target: the car stays level.
  for (WheelCollider* w : car.wheels) EXPECT_NEAR(Compression(*w), kTarget * kTravel, 0.004f);
  EXPECT_LT(engine::Angle(car.root->GetTransform().Rotation(), Quat::Identity()), 0.5f);
}

TEST_F(WheelColliderTest, MotorTorqueDrivesTheCarBothWays) {
  struct Case {
    float torque;
    float direction;
  };
  for (const Case& c : {Case{600.0f, 1.0f}, Case{-600.0f, -1.0f}}) {
    SCOPED_TRACE(c.torque);
    Road();
    Car car = MakeCar();
    StepFor(0.5f);
    car.Drive(c.torque);
    StepFor(3.0f);
    // 1200 N m on 0.35 m wheels is about 2.3 m/s^2 for 1500 kg.
    EXPECT_GT(car.Speed() * c.direction, 5.0f);
    EXPECT_LT(car.Speed() * c.direction, 7.5f);
    EXPECT_GT(car.Position().z * c.direction, 7.0f);
    EXPECT_LT(std::fabs(car.Position().x), 0.1f) << "straight";
    for (WheelCollider* w : car.wheels) {
      // Rolling wheels turn at v / r.
      float rolling = car.Speed() / kRadius * 60.0f / (2.0f * engine::kPi);
      EXPECT_NEAR(w->Rpm(), rolling, std::fabs(rolling) * 0.15f) << w->GetSceneObject().Name();
    }
    runtime.Destroy(*car.root);
    runtime.Destroy(*runtime.FindActive("Road"));
    Step(1);
  }
}

TEST_F(WheelColliderTest, BrakesStopTheCarAndHoldIt) {
  Road();
  Car car = MakeCar();
  StepFor(0.5f);
  car.body->SetVelocity({0, 0, 15.5f});
  StepFor(0.5f);  // the wheels pick up the speed
  ASSERT_NEAR(car.Speed(), 15.0f, 0.2f);
  const float from = car.Position().z;
  const float v0 = car.Speed();
  car.Brake(500.0f);
  StepFor(10.0f);
  EXPECT_LT(std::fabs(car.Speed()), 0.02f);
  // 2000 N m over 0.35 m wheels is 3.8 m/s^2 for 1500 kg, within grip.
  const float distance = car.Position().z - from;
  EXPECT_NEAR(distance, v0 * v0 / (2.0f * 2000.0f / kRadius / 1500.0f), 1.5f);
  const Vec3 stopped = car.Position();
  StepFor(3.0f);
  EXPECT_LT(Distance(car.Position(), stopped), 0.01f);
}

TEST_F(WheelColliderTest, ParkedOnASlopeWithBrakesDoesNotCreep) {
  Road(8.0f);  // turned about x: forward (+z) goes downhill
  Car car = MakeCar({0, kRideHeight + 0.05f, 0}, Quat::Euler(8.0f, 0, 0));
  car.Brake(2000.0f);
  StepFor(2.0f);
  const Vec3 start = car.Position();
  StepFor(5.0f);
  EXPECT_LT(Distance(car.Position(), start), 0.01f);
}

TEST_F(WheelColliderTest, WithoutBrakesACarRollsDownASlope) {
  Road(8.0f);
  Car car = MakeCar({0, kRideHeight + 0.05f, 0}, Quat::Euler(8.0f, 0, 0));
  StepFor(2.0f);
  // Forward points down this slope: g sin 8 deg is 1.37 m/s^2, less the wheels' inertia.
  EXPECT_GT(car.Speed(), 2.0f);
  EXPECT_LT(car.Speed(), 2.8f);
}

TEST_F(WheelColliderTest, HardTurnAtSpeedSlidesTheRear) {
  struct Case {
    const char* label;
    float steer, torque;
    bool rearSlides;
  };
  const Case cases[] = {
      {"gentle curve, coasting", 3.0f, 0.0f, false},
      {"hard turn on the power", 15.0f, 1500.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Road();
    Car car = MakeCar();
    StepFor(0.5f);
    car.body->SetVelocity({0, 0, 20});
    StepFor(0.2f);
    car.Steer(c.steer);
    car.Drive(c.torque);
    float rearSlip = 0.0f;
    for (int i = 0; i < 75; ++i) {
      Step(1);
      for (WheelCollider* w : {&car.RL(), &car.RR()}) {
        WheelHit hit;
        if (w->GetGroundHit(hit)) rearSlip = std::max(rearSlip, std::fabs(hit.SlipAngle()));
      }
    }
    if (c.rearSlides)
      EXPECT_GT(rearSlip, 0.25f);
    else
      EXPECT_LT(rearSlip, 0.15f);
    EXPECT_GT(car.root->GetTransform().EulerAngles().y, 1.0f) << "a positive steer turns right";
    runtime.Destroy(*car.root);
    runtime.Destroy(*runtime.FindActive("Road"));
    Step(1);
  }
}

// Slips are slip speeds: what the tread scrubs over the road, in m/s. Spinning,
// locking and sliding read well past 1; rolling at a steady speed reads about 0.
TEST_F(WheelColliderTest, SlipsAreTheTreadsSlipSpeeds) {
  struct Case {
    const char* label;
    Vec3 velocity;  // given to the car, then one more step
    float motor, brake;
    float seconds;  // with the torques on before the reading
    float forwardMin, forwardMax, sideMin, sideMax;
    float ratioMin, ratioMax;  // SlipRatio()
  };
  const float s30 = 15.0f * std::sin(30.0f * engine::kDeg2Rad), c30 = 15.0f * std::cos(30.0f * engine::kDeg2Rad);
  const Case cases[] = {
      {"wheelspin from standstill", {0, 0, 0}, 4000.0f, 0.0f, 0.3f, 3.0f, 1e9f, -0.2f, 0.2f, 0.5f, 1.0f},
      {"brakes locked at speed", {0, 0, 20}, 0.0f, 20000.0f, 0.3f, -1e9f, -12.0f, -0.2f, 0.2f, -1.0f, -0.98f},
      {"rolling at a steady speed", {0, 0, 20}, 60.0f, 0.0f, 1.0f, -0.1f, 0.1f, -0.05f, 0.05f, -0.005f, 0.005f},
      {"sliding sideways at 30 degrees", {s30, 0, c30}, 0.0f, 0.0f, 0.0f, -0.5f, 0.5f, 0.8f * s30, s30, -0.05f, 0.05f},
      {"sliding the other way", {-s30, 0, c30}, 0.0f, 0.0f, 0.0f, -0.5f, 0.5f, -s30, -0.8f * s30, -0.05f, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Road();
    Car car = MakeCar();
    StepFor(0.5f);
    car.body->SetVelocity({0, 0, c.velocity.z});
    StepFor(0.2f);  // the wheels pick up the speed
    car.Drive(c.motor);
    car.Brake(c.brake);
    StepFor(c.seconds);
    if (c.velocity.x != 0.0f) car.body->SetVelocity(c.velocity);
    Step(1);
    WheelHit hit;
    ASSERT_TRUE(car.RL().GetGroundHit(hit));
    EXPECT_GE(hit.forwardSlip, c.forwardMin);
    EXPECT_LE(hit.forwardSlip, c.forwardMax);
    EXPECT_GE(hit.sidewaysSlip, c.sideMin);
    EXPECT_LE(hit.sidewaysSlip, c.sideMax);
    EXPECT_GE(hit.SlipRatio(), c.ratioMin);
    EXPECT_LE(hit.SlipRatio(), c.ratioMax);
    // The forward slip is the tread's speed less the contact's.
    const float tread = car.RL().Rpm() * 2.0f * engine::kPi / 60.0f * kRadius;
    EXPECT_NEAR(hit.forwardSlip, tread - hit.forwardSpeed, 0.05f);
    EXPECT_NEAR(hit.forwardSpeed, Dot(car.body->Velocity(), hit.forwardDir), 0.5f);
    EXPECT_NEAR(hit.SlipAngle(), std::atan(hit.sidewaysSlip / (std::fabs(hit.forwardSpeed) + 1.0f)), 1e-6f);
    runtime.Destroy(*car.root);
    runtime.Destroy(*runtime.FindActive("Road"));
    Step(1);
  }
}

TEST_F(WheelColliderTest, WheelRaysSkipTheOwnChassisAndTriggers) {
  Road();
  Car car = MakeCar();
  // A skid plate right under the hard points and a trigger around the car.
  SceneObject& plate = Create("Plate", &car.root->GetTransform());
  plate.GetTransform().SetLocalPosition({0, -0.05f, 0});
  plate.AddComponent<BoxCollider>().SetSize({1.8f, 0.02f, 3.0f});
  SceneObject& zone = Create("Zone");
  zone.GetTransform().SetPosition({0, 0.3f, 0});
  auto& trigger = zone.AddComponent<BoxCollider>();
  trigger.SetSize({10, 0.6f, 10});
  trigger.SetTrigger(true);
  StepFor(2.0f);
  for (WheelCollider* w : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Road");
    EXPECT_NEAR(Compression(*w), kTarget * kTravel, 0.004f);
  }
}

// The wheels of a car share the road's triangles; a wheel whose ray is not
// parallel to the others' must still meet the road along its own ray.
TEST_F(WheelColliderTest, WheelsTiltedApartEachMeetTheRoadAlongTheirOwnRay) {
  Road();
  Car car = MakeCar();
  const float tilts[4] = {25.0f, 0.0f, 0.0f, -10.0f};  // degrees about the car's forward axis
  for (int i = 0; i < 4; ++i) car.wheels[i]->GetTransform().SetLocalRotation(Quat::Euler(0, 0, tilts[i]));
  Step(3);
  for (WheelCollider* w : car.wheels) {
    SCOPED_TRACE(w->GetSceneObject().Name());
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    const Vec3 down = (hit.point - w->GetTransform().TransformPoint(w->center)).Normalized();
    EXPECT_NEAR(Dot(down, w->GetTransform().Up()), -1.0f, 1e-4f);
  }
}

// Where a wheel sits on its body is kept between steps: moving its centre or its
// object on a parked car must reach the very next step.
TEST_F(WheelColliderTest, WheelMovedOnItsBodyIsSeenAtTheNextStep) {
  Road();
  Car car = MakeCar();
  StepFor(1.0f);
  WheelCollider& wheel = car.FL();
  WheelHit before;
  ASSERT_TRUE(wheel.GetGroundHit(before));
  struct Case {
    const char* change;
    std::function<void()> apply;
    std::function<void(const WheelHit&)> check;
  };
  const Case cases[] = {
      {"centre raised 5 cm: less compression, less load", [&] { wheel.center = {0, 0.05f, 0}; },
       [&](const WheelHit& hit) { EXPECT_LT(hit.force, before.force - 1000.0f); }},
      {"wheel object moved 30 cm out", [&] { wheel.GetTransform().SetLocalPosition({-1.1f, 0, 1.3f}); },
       [&](const WheelHit& hit) { EXPECT_NEAR(hit.point.x, wheel.GetTransform().Position().x, 0.01f); }},
      {"wheel object tilted: the pose hangs along its own axis",
       [&] { wheel.GetTransform().SetLocalRotation(Quat::Euler(0, 0, 20)); },
       [&](const WheelHit&) {
         Vec3 pos;
         Quat rot;
         wheel.GetWorldPose(pos, rot);
         const Vec3 down = (pos - wheel.GetTransform().TransformPoint(wheel.center)).Normalized();
         EXPECT_NEAR(Dot(down, wheel.GetTransform().Up()), -1.0f, 1e-4f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    Step(1);
    WheelHit hit;
    ASSERT_TRUE(wheel.GetGroundHit(hit));
    c.check(hit);
  }
}

TEST_F(WheelColliderTest, WheelsInTheAirDroopAndSpinFreely) {
  Car car = MakeCar({0, 50, 0});
  car.body->useGravity = false;
  car.Drive(50.0f);
  StepFor(1.0f);
  for (WheelCollider* w : car.wheels) {
    EXPECT_FALSE(w->IsGrounded());
    WheelHit hit;
    EXPECT_FALSE(w->GetGroundHit(hit));
    Vec3 pos;
    Quat rot;
    w->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 50.0f - kTravel, 1e-3f) << "full droop";
  }
  EXPECT_GT(car.RL().Rpm(), 100.0f);
  EXPECT_NEAR(car.FL().Rpm(), 0.0f, 1e-3f);
  car.Drive(0.0f);
  car.Brake(100.0f);
  StepFor(0.5f);
  EXPECT_EQ(car.RL().Rpm(), 0.0f);
}

TEST_F(WheelColliderTest, WheelPoseFollowsSteerAndTheChassisBetweenSteps) {
  Road();
  Car car = MakeCar();
  StepFor(0.5f);
  car.FL().steerAngle = 30.0f;
  Vec3 pos;
  Quat rot;
  car.FL().GetWorldPose(pos, rot);
  Vec3 axle = rot * Vec3::Right();
  EXPECT_NEAR(axle.z, -std::sin(30.0f * engine::kDeg2Rad), 0.02f) << "front turned toward the right";
  // Moving the car by code moves the pose with it at once.
  car.root->GetTransform().SetPosition({5, kRideHeight, 0});
  car.FL().GetWorldPose(pos, rot);
  EXPECT_NEAR(pos.x, 5.0f - 0.8f, 1e-3f);
}

TEST_F(WheelColliderTest, CarRestsOnTurnedBoxesAndOnBodiesOfSeveralBoxes) {
  // The top of each ground is 0.5 m up; below it there is nothing the wheels could reach.
  struct Case {
    const char* label;
    std::function<void()> build;
    const char* front;  // what the front and rear wheels stand on
    const char* rear;
  };
  const Case cases[] = {
      {"static slab turned about y",
       [&] {
         SceneObject& slab = Create("Slab");
         slab.GetTransform().SetPositionAndRotation({0, 0.25f, 0}, Quat::Euler(0, 37, 0));
         slab.AddComponent<BoxCollider>().SetSize({5, 0.5f, 7});
       },
       "Slab", "Slab"},
      {"body of a front and a rear deck, its origin off to the side",
       [&] {
         SceneObject& deck = Create("Deck");
         deck.GetTransform().SetPositionAndRotation({-3, 0.25f, 0}, Quat::Euler(0, 90, 0));
         deck.AddComponent<Rigidbody>().mass = 20000.0f;
         for (auto [name, x] : {std::pair{"Front deck", -2.0f}, std::pair{"Rear deck", 2.0f}}) {
           SceneObject& part = Create(name, &deck.GetTransform());
           part.GetTransform().SetLocalPosition({x, 0, 3});
           part.AddComponent<BoxCollider>().SetSize({3.9f, 0.5f, 3});
         }
       },
       "Front deck", "Rear deck"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SceneObject& stand = Create("Stand");  // holds the ground up, far below the wheels
    stand.GetTransform().SetPosition({0, -0.5f, 0});
    stand.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    c.build();
    Car car = MakeCar({0, 0.5f + kRideHeight, 0});
    StepFor(2.0f);
    EXPECT_NEAR(car.Position().y, 0.5f + kRideHeight, 0.01f);
    for (WheelCollider* w : car.wheels) {
      WheelHit hit;
      ASSERT_TRUE(w->GetGroundHit(hit));
      EXPECT_EQ(hit.collider->GetSceneObject().Name(), w == car.wheels[0] || w == car.wheels[1] ? c.front : c.rear);
      EXPECT_NEAR(Compression(*w), kTarget * kTravel, 0.004f);
    }
    for (SceneObject* o : runtime.ActiveScene().RootObjects()) runtime.Destroy(*o);
    Step(1);
  }
}

// The body of a car on wheels that give way must still meet the road: the road's
// triangles kept for the wheels also tell when the body is clear of the road.
TEST_F(WheelColliderTest, BodyLandsOnTheRoadWhenItsWheelsGiveWay) {
  struct Case {
    const char* label;
    Quat rotation;
    float roadHeight;
    float restHeight;  // of the car's origin: chassis bottom 0.05 m up, cabin roof 1.15 m up
    bool ramp = true;
    bool turnedOver = false;  // after landing upright: put on its roof just above the road
  };
  const Case cases[] = {
      {"upright on the road", Quat::Identity(), 0.0f, -0.05f},
      {"on its roof", Quat::Euler(0, 0, 180), 0.0f, 1.15f},
      {"upright on a raised road", Quat::Identity(), 0.5f, 0.45f},
      // A flat road's box is thin: the cabin's box stays above it while the car is upright.
      {"on its roof on a flat road", Quat::Euler(0, 0, 180), 0.0f, 1.15f, false},
      {"turned onto its roof on a flat road", Quat::Identity(), 0.0f, 1.15f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A ramp far off gives the road's box some height, so the falling body pairs with it.
    SceneObject& road = Create("Road");
    road.GetTransform().SetPosition({0, c.roadHeight, 0});
    const float h = 200.0f;
    const float rampTop = c.ramp ? 5.0f : 0.0f;
    road.AddComponent<MeshCollider>().SetMesh(
        {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {150, 0, 150}, {160, 0, 150}, {160, rampTop, 160}},
        {0, 2, 1, 0, 3, 2, 4, 6, 5});
    Car car = MakeCar({0, c.roadHeight + 2.0f, 0}, c.rotation);
    auto& cabin = car.root->AddComponent<BoxCollider>();
    cabin.SetSize({1.4f, 0.5f, 2.0f});
    cabin.SetCenter({0, 0.9f, 0});
    for (WheelCollider* w : car.wheels) {
      w->suspensionDistance = 0.0f;
      w->radius = 0.01f;
    }
    StepFor(2.0f);
    if (c.turnedOver) {
      car.root->GetTransform().SetPositionAndRotation({0, 1.2f, 0}, Quat::Euler(0, 0, 180));
      car.body->SetVelocity(Vec3::Zero());
      StepFor(2.0f);
    }
    EXPECT_NEAR(car.Position().y, c.restHeight, 0.05f);
    EXPECT_NEAR(car.body->Velocity().y, 0.0f, 0.05f);
    for (SceneObject* o : runtime.ActiveScene().RootObjects()) runtime.Destroy(*o);
    Step(1);
  }
}

// Wheels keep what is static around a car between steps: every change to the static
// ground by code must reach them at the next step.
TEST_F(WheelColliderTest, WheelsSeeStaticGroundChangedUnderAParkedCar) {
  SceneObject& road = Road();
  Car car = MakeCar();
  StepFor(1.0f);
  SceneObject& slab = Create("Slab");
  slab.GetTransform().SetPosition({0, 0.05f, 0});
  auto& box = slab.AddComponent<BoxCollider>();
  box.SetSize({6, 0.1f, 8});
  struct Case {
    const char* change;
    std::function<void()> apply;
    const char* ground;  // under every wheel after one step
    float top;           // height of the contact points
  };
  const Case cases[] = {
      {"slab added", [] {}, "Slab", 0.1f},
      {"slab moved below the road", [&] { slab.GetTransform().SetPosition({0, -1.0f, 0}); }, "Road", 0.0f},
      {"slab moved back up", [&] { slab.GetTransform().SetPosition({0, 0.05f, 0}); }, "Slab", 0.1f},
      {"slab made thicker", [&] { box.SetSize({6, 0.2f, 8}); }, "Slab", 0.15f},
      {"slab switched off", [&] { box.SetEnabled(false); }, "Road", 0.0f},
      {"road raised", [&] { road.GetTransform().SetPosition({0, 0.03f, 0}); }, "Road", 0.03f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    Step(1);
    for (WheelCollider* w : car.wheels) {
      WheelHit hit;
      ASSERT_TRUE(w->GetGroundHit(hit));
      EXPECT_EQ(hit.collider->GetSceneObject().Name(), c.ground);
      EXPECT_NEAR(hit.point.y, c.top, 1e-3f);
    }
  }
}

TEST_F(WheelColliderTest, CarStandsOnADynamicBodyAndPushesIt) {
  Road();
  SceneObject& platform = Create("Platform");
  platform.GetTransform().SetPosition({0, 0.25f, 0});
  platform.AddComponent<BoxCollider>().SetSize({6, 0.5f, 8});
  platform.AddComponent<Rigidbody>().mass = 800.0f;
  Car car = MakeCar({0, 0.5f + kRideHeight, 0});
  StepFor(3.0f);
  WheelHit hit;
  ASSERT_TRUE(car.RL().GetGroundHit(hit));
  EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Platform");
  EXPECT_NEAR(car.Position().y, 0.5f + kRideHeight, 0.01f);
  EXPECT_NEAR(platform.GetTransform().Position().y, 0.25f, 0.02f);

  // A weightless raft with nothing under it: only the wheels push it, so it goes down.
  SceneObject& raft = Create("Raft");
  raft.GetTransform().SetPosition({50, 10, 0});
  raft.AddComponent<BoxCollider>().SetSize({6, 0.5f, 8});
  auto& raftBody = raft.AddComponent<Rigidbody>();
  raftBody.mass = 3000.0f;
  raftBody.useGravity = false;
  car.root->GetTransform().SetPosition({50, 10.25f + kRideHeight, 0});
  StepFor(0.5f);
  EXPECT_LT(raftBody.Velocity().y, -0.5f);
  ASSERT_TRUE(car.RL().GetGroundHit(hit));
  EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Raft");
}

}  // namespace

// The kit car on flat ground: resting, top speed, braking, sliding, and the flags
// that gate driving.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "kit_test_support.h"

namespace {

using engine::Vec3;
using vehicle_kit::CarController;
using vehicle_kit::WheelDrive;

// Drives kit cars with scripted input axes, one physics step at a time, and checks what the
// controller does to speed, wheel torque, steering and attitude. Most tests walk a table of cases
// in a single scene, so a case places its car clear of the others or switches it off when done.
// The axes belong to the scene and not to a car: a value left set carries over into the next
// case's run-up. Speeds come back in metres per second and are multiplied by 3.6 to compare with
// limits in km/h.
class CarDrivingTest : public kit_test::KitCarTest {};

// Compression of a wheel's suspension from its ground hit.
float Compression(const engine::WheelCollider& w) {
  engine::WheelHit hit;
  // An airborne wheel yields -1, which lies far outside the 0.01 tolerance around any non-negative
  // target, so a car that never landed fails the check.
  if (!w.GetGroundHit(hit)) return -1.0f;
  Vec3 hardPoint = w.GetTransform().TransformPoint(w.center);
  // Fully extended, the ground is distance plus radius below the hard point; whatever is missing
  // from that is compression. With 0.2 travel, 0.35 radius and the hard point 0.45 above the hit,
  // the result is 0.1.
  return w.suspensionDistance + w.radius - engine::Dot(hardPoint - hit.point, w.GetTransform().Up());
}

TEST_F(CarDrivingTest, ParkedCarSettlesAtItsSuspensionTargetAndStaysPut) {
  struct Case {
    const char* name;
    bool playerControlled;
  };
  const Case cases[] = {{"held by the idle brake", false}, {"controlled, no input", true}};
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content::KitCarSetup setup;
    setup.playerControlled = c.playerControlled;
    CarController& car = MakeCar(setup, {x, 0.05f, 0.0f}, c.name);
    // Cars of earlier cases stay active in this test, so each new one needs its own spot.
    x += 10.0f;
    Seconds(2.0f);
    for (auto* w : {&car.frontLeft, &car.frontRight, &car.rearLeft, &car.rearRight}) {
      const engine::WheelCollider& wheel = **w;
      // The target is a fraction of the travel, counted from full extension: 0.5 of a 0.2 travel
      // expects 0.1 of compression.
      EXPECT_NEAR(Compression(wheel), wheel.suspensionSpring.targetPosition * wheel.suspensionDistance, 0.01f);
    }
    // The reference pose is taken after settling, so the drop from the spawn height doesn't count
    // as creep.
    Vec3 settled = car.GetTransform().Position();
    engine::Quat attitude = car.GetTransform().Rotation();
    Seconds(10.0f);
    EXPECT_LT(engine::Distance(car.GetTransform().Position(), settled), 0.01f);
    EXPECT_LT(engine::Angle(car.GetTransform().Rotation(), attitude), 0.1f);
  }
}

TEST_F(CarDrivingTest, FullThrottleReachesMaxSpeedWithEveryDrive) {
  struct Case {
    WheelDrive drive;
    float maxSpeed;
  };
  // The first three cases vary only the drive; the other two move the limit, so a top speed that
  // ignored the setup would fail.
  const Case cases[] = {{WheelDrive::Rear, 180.0f}, {WheelDrive::Front, 180.0f}, {WheelDrive::All, 180.0f},
                        {WheelDrive::Rear, 120.0f}, {WheelDrive::All, 200.0f}};
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drive " << static_cast<int>(c.drive) << ", max " << c.maxSpeed);
    content::KitCarSetup setup = Driven();
    setup.wheelDrive = c.drive;
    setup.maxSpeed = c.maxSpeed;
    CarController& car = MakeCar(setup, {x, 0.05f, 0.0f});
    x += 30.0f;
    input().SetAxis("Vertical", 1.0f);
    float top = 0.0f;
    // Sampling after each step catches a brief overshoot that the final speed alone would hide.
    for (int i = 0; i < 2500; ++i) {
      Steps(1);
      top = std::max(top, car.ForwardSpeed() * 3.6f);
    }
    // For a limit of 180 the car must end above 174.6 km/h and may never have passed 180.9.
    EXPECT_GT(car.ForwardSpeed() * 3.6f, 0.97f * c.maxSpeed);
    EXPECT_LE(top, 1.005f * c.maxSpeed);
    input().SetAxis("Vertical", 0.0f);
    car.GetSceneObject().SetActive(false);  // out of the way of the next case
  }
}

TEST_F(CarDrivingTest, FullBrakeStopsTheCarAndHoldsIt) {
  CarController& car = MakeCar(Driven());
  SpeedUpTo(car, 100.0f);
  ASSERT_GE(car.ForwardSpeed() * 3.6f, 100.0f);
  // SpeedUpTo leaves the Vertical axis at full throttle. Without this flag the controller would
  // read that axis again and overwrite the commands set here.
  car.externalController = true;  // commands straight from the test
  car.throttleInput = 0.0f;
  car.brakeInput = 1.0f;
  // From 27.8 m/s at 0.9 g the stopping distance is v squared over 2a, about 44 m, which leaves
  // some margin under the limit below.
  Vec3 from = car.GetTransform().Position();
  int steps = 0;
  // The step cap ends the loop for a car that never stops; the speed check after it then reports
  // the failure.
  while (car.ForwardSpeed() > 0.05f && steps < 500) {
    Steps(1);
    ++steps;
  }
  EXPECT_LT(car.SpeedKmh(), 0.5f);
  // About 0.9 g without locking the wheels: 100 km/h stops well within 60 m.
  EXPECT_LT(engine::Distance(car.GetTransform().Position(), from), 60.0f);
  Vec3 stopped = car.GetTransform().Position();
  // The brake command is still at full here, so this shows that it holds the car without creeping
  // or pushing it backwards.
  Seconds(3.0f);
  EXPECT_LT(engine::Distance(car.GetTransform().Position(), stopped), 0.05f);
}

TEST_F(CarDrivingTest, StickBackBrakesWhileRollingForwardThenReverses) {
  CarController& car = MakeCar(Driven());
  SpeedUpTo(car, 40.0f);
  input().SetAxis("Vertical", -1.0f);
  // One step is enough to see the choice: with the car still rolling forward, stick back must give
  // brake torque and no forward drive.
  Steps(1);
  EXPECT_GT(car.rearRight->brakeTorque, 0.0f);
  EXPECT_LE(car.rearRight->motorTorque, 0.0f);
  Seconds(6.0f);
  EXPECT_LT(car.ForwardSpeed(), -1.0f);  // backing up now
  // Reverse speed is negative, so this is a lower bound: with a reverse limit of 30 the car may
  // not go below -31.5 km/h.
  EXPECT_GE(car.ForwardSpeed() * 3.6f, -1.05f * car.maxReverseSpeed);
}

TEST_F(CarDrivingTest, HardTurnAtSpeedSlidesTheRearRightWheel) {
  struct Case {
    const char* name;
    float steer, throttle;
    float handbrakeSeconds;
    float startKmh;
    bool slides;
  };
  const Case cases[] = {
      {"full lock left, full throttle", -1.0f, 1.0f, 0.0f, 100.0f, true},
      {"full lock right, full throttle", 1.0f, 1.0f, 0.0f, 100.0f, true},
      {"full lock left, handbrake flick", -1.0f, 0.6f, 0.3f, 100.0f, true},
      {"full lock right, handbrake flick", 1.0f, 0.6f, 0.3f, 100.0f, true},
      {"gentle bend", 0.15f, 0.3f, 0.0f, 60.0f, false},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarController& car = MakeCar(Driven(), {x, 0.05f, 0.0f});
    x += 200.0f;
    SpeedUpTo(car, c.startKmh);
    input().SetAxis("Horizontal", c.steer);
    input().SetAxis("Vertical", c.throttle);
    float maxSlip = 0.0f;
    bool drifted = false;
    for (int i = 0; i < 100; ++i) {
      // The handbrake is held only for the first part of the run. A duration of zero never presses
      // it, since 0 < 0 already fails on the first step.
      input().SetAxis("Jump", i * kStep < c.handbrakeSeconds ? 1.0f : 0.0f);
      Steps(1);
      // Peak and flag are kept over the whole run because a slide may be over again by the last
      // step.
      maxSlip = std::max(maxSlip, std::fabs(SlipAngle(*car.rearRight)));
      drifted = drifted || car.driftingNow;
    }
    if (c.slides) {
      // 0.25 is the slip at which driftingNow switches on, as the drift source tests check step by
      // step; the gentle bend has to stay well below it.
      EXPECT_GT(maxSlip, 0.25f);
      EXPECT_TRUE(drifted);
    } else {
      EXPECT_LT(maxSlip, 0.1f);
      EXPECT_FALSE(drifted);
    }
    // SpeedUpTo sets only the Vertical axis, so leftover steering or handbrake would spoil the
    // next run-up.
    input().SetAxis("Horizontal", 0.0f);
    input().SetAxis("Jump", 0.0f);
    car.GetSceneObject().SetActive(false);
  }
}

TEST_F(CarDrivingTest, NoDriveWithoutPlayerControlOrEngine) {
  struct Case {
    bool playerControlled, engineRunning, moves;
  };
  const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "controlled " << c.playerControlled << ", engine " << c.engineRunning);
    content::KitCarSetup setup;
    setup.playerControlled = c.playerControlled;
    CarController& car = MakeCar(setup, {x, 0.05f, 0.0f});
    car.engineRunning = c.engineRunning;
    x += 10.0f;
    input().SetAxis("Vertical", 1.0f);
    Seconds(2.0f);
    if (c.moves) {
      EXPECT_GT(car.ForwardSpeed(), 5.0f);
    } else {
      EXPECT_LT(car.SpeedKmh(), 0.5f);
      // Exactly zero, unlike the token torque an undriven wheel carries while the car is under
      // power.
      EXPECT_EQ(car.rearRight->motorTorque, 0.0f);
      EXPECT_GT(car.rearRight->brakeTorque, 0.0f);  // holds itself gently
    }
    input().SetAxis("Vertical", 0.0f);
    car.GetSceneObject().SetActive(false);
  }
}

TEST_F(CarDrivingTest, WheelDriveSplitsTheTorque) {
  struct Case {
    WheelDrive drive;
    // In each case the shares of the four wheels add up to one, so the total torque is the same
    // for every drive.
    float front, rear;  // share of maxMotorTorque per wheel
  };
  const Case cases[] = {{WheelDrive::Front, 0.5f, 0.0f}, {WheelDrive::Rear, 0.0f, 0.5f}, {WheelDrive::All, 0.25f, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.drive));
    CarController& car = MakeCar(Driven());
    // Changed on the finished car rather than in the setup, so the controller has to take the
    // drive from this field.
    car.wheelDrive = c.drive;
    input().SetAxis("Vertical", 1.0f);
    Steps(1);
    const float t = car.maxMotorTorque;
    // Undriven wheels carry only a token torque (see the controller).
    EXPECT_NEAR(car.frontLeft->motorTorque, c.front * t, 0.05f);
    EXPECT_NEAR(car.frontRight->motorTorque, c.front * t, 0.05f);
    EXPECT_NEAR(car.rearLeft->motorTorque, c.rear * t, 0.05f);
    EXPECT_NEAR(car.rearRight->motorTorque, c.rear * t, 0.05f);
    input().SetAxis("Vertical", 0.0f);
    // All cases build at the same default position, so the old car has to go before the next
    // appears.
    car.GetSceneObject().SetActive(false);
  }
}

TEST_F(CarDrivingTest, SteeringIsRateLimitedAndShrinksWithSpeed) {
  CarController& car = MakeCar(Driven());
  Seconds(1.0f);
  input().SetAxis("Horizontal", 1.0f);
  Steps(1);
  // The angle moves by at most steerSpeed times the step: 100 degrees per second over 0.02 s would
  // give 2 degrees, not full lock.
  EXPECT_NEAR(car.frontLeft->steerAngle, car.steerSpeed * kStep, 1e-3f);
  Seconds(1.0f);
  EXPECT_NEAR(car.frontRight->steerAngle, car.maxSteerAngle, 1e-3f);
  input().SetAxis("Horizontal", 0.0f);
  // Lets the wheels return to straight, so the run-up doesn't go round in a circle.
  Seconds(1.0f);
  SpeedUpTo(car, 130.0f);
  input().SetAxis("Horizontal", -1.0f);
  Seconds(0.5f);
  // The same full stick that gave maxSteerAngle near standstill now gives only the high speed
  // limit, here to the other side.
  EXPECT_NEAR(car.frontLeft->steerAngle, -car.highSpeedSteerAngle, 0.5f);
}

TEST_F(CarDrivingTest, InputAxesDriveOnlyTheCarTheyBelongTo) {
  struct Case {
    const char* name;
    bool external, aiEnabled, readsInput;
  };
  const Case cases[] = {{"player car", false, false, true},
                        {"external controller", true, false, false},
                        {"AI car", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content::KitCarSetup setup = Driven();
    setup.aiEnabled = c.aiEnabled;
    CarController& car = MakeCar(setup);
    car.externalController = c.external;
    input().SetAxis("Vertical", 0.7f);
    input().SetAxis("Horizontal", -0.4f);
    Steps(1);
    EXPECT_EQ(car.ReadsPlayerInput(), c.readsInput);
    if (c.readsInput) {
      EXPECT_FLOAT_EQ(car.throttleInput, 0.7f);
      EXPECT_FLOAT_EQ(car.steerInput, -0.4f);
    } else {
      EXPECT_NE(car.throttleInput, 0.7f);
    }
    input().SetAxis("Vertical", 0.0f);
    input().SetAxis("Horizontal", 0.0f);
    car.GetSceneObject().SetActive(false);
  }
}

// The anti-roll keeps each wheel's hard point on the car between steps: a wheel
// moved on the car, or another wheel in its place, must be seen at once. A car
// changed after it settled ends up as one changed before its first step.
TEST_F(CarDrivingTest, AntiRollSeesAWheelChangedOnTheCar) {
  struct Case {
    const char* name;
    void (*change)(CarController&);
  };
  // Named because the loop below compares against it; having no captures, it converts to the
  // function pointer stored in the case.
  auto raiseCentre = [](CarController& car) { car.frontLeft->center.y += 0.08f; };
  const Case cases[] = {
      {"centre raised", raiseCentre},
      {"wheel object raised",
       [](CarController& car) {
         // The hard point is the centre transformed by the wheel object, so lifting the object
         // moves it just as raising the centre does.
         engine::Transform& t = car.frontLeft->GetTransform();
         t.SetLocalPosition(t.LocalPosition() + Vec3{0.0f, 0.08f, 0.0f});
       }},
      // The front left centre sits higher: the swap puts it on the other side.
      {"front wheels swapped", [](CarController& car) { std::swap(car.frontLeft, car.frontRight); }},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarController& before = MakeCar({}, {x, 0.05f, 0.0f}, "changed before");
    CarController& after = MakeCar({}, {x + 10.0f, 0.05f, 0.0f}, "changed after");
    x += 30.0f;
    // Both cars get the raised centre first, so it makes no difference between them but gives the
    // swap two unlike wheels to exchange. The first case makes this very change itself and skips
    // it.
    if (c.change != raiseCentre) {
      raiseCentre(before);
      raiseCentre(after);
    }
    c.change(before);
    Seconds(1.0f);
    // This car has already settled on the old geometry. A hard point kept from then would leave it
    // leaning differently from the other one.
    c.change(after);
    Seconds(4.0f);
    const engine::Transform& a = before.GetTransform();
    const engine::Transform& b = after.GetTransform();
    EXPECT_LT(engine::Angle(a.Rotation(), b.Rotation()), 0.1f);
    EXPECT_NEAR(a.Position().y, b.Position().y, 0.005f);
    before.GetSceneObject().SetActive(false);
    after.GetSceneObject().SetActive(false);
  }
}
// A caller that only acts on wide slides gets the slide angle for every slide at
// least that wide, bit for bit, and never a wrong one for a narrower slide.
TEST_F(CarDrivingTest, SlideAngleOverAThresholdIsTheSlideAngleForWiderSlides) {
  CarController& car = MakeCar();
  // With the nose off the world axes, an angle measured from world z instead of the car's heading
  // would show up.
  car.GetTransform().SetRotation(engine::Quat::Euler(0, 30, 0));
  engine::Rigidbody& body = *car.Body();
  for (float threshold : {6.0f, 8.0f}) {
    // The cut-off sits one percent inside the threshold, 5.94 degrees for 6, so rounding can't
    // drop a slide that is just wide enough.
    const float tangent = std::tan(0.99f * threshold * engine::kDeg2Rad);
    // Covers rolling forwards and backwards. The offsets below are multiples of 0.125, exact in
    // float, so the sweep lands right on 6 and 8 degrees.
    for (float heading : {0.0f, 180.0f})
      for (float off = -15.0f; off <= 15.0f; off += 0.125f) {
        SCOPED_TRACE(testing::Message() << threshold << " degrees, travel " << heading + off);
        const float travel = (30.0f + heading + off) * engine::kDeg2Rad;
        body.SetVelocity(Vec3{std::sin(travel), 0.0f, std::cos(travel)} * 20.0f);
        const float slide = car.SlideAngle();
        const float over = car.SlideAngleOver(tangent);
        // Slides between the cut-off and the threshold, such as 5.95 degrees for 6, may give
        // either zero or their true angle.
        if (std::fabs(slide) >= threshold)
          EXPECT_EQ(over, slide);
        else
          EXPECT_TRUE(over == 0.0f || over == slide);
      }
  }
  body.SetVelocity({0.0f, 0.0f, 1.0f});  // walking pace
  // The car still points 30 degrees away from its travel and a zero tangent excludes no angle, so
  // this zero has to come from the low speed.
  EXPECT_EQ(car.SlideAngleOver(0.0f), 0.0f);
}

}  // namespace

// The game's own car model on the real wheel colliders and rigid body.
#include <gtest/gtest.h>

#include <cmath>

#include "own_car_fixture.h"
#include "vehicle_kit/wheel_effects.h"

namespace {

using engine::Vec3;
using own_car_test::OwnCarTest;

class CarEngineTest : public OwnCarTest {
 protected:
  // Full throttle until the car is in `gear` (or the time runs out); the highest gear seen.
  int AccelerateTo(own_car_test::FixedDriver& d, int gear, float maxSeconds) {
    d.Drive(1.0f);
    int highest = 0;
    for (int i = 0; i < static_cast<int>(maxSeconds / kStep) && highest < gear; ++i) {
      Steps(1);
      highest = std::max(highest, d.car->GetCurrentGear());
    }
    return highest;
  }
  // The car is on its wheels once the suspension settled.
  void Settle() { Seconds(0.5f); }
};

TEST_F(CarEngineTest, SetUpGivesEveryWheelTheSuspensionAndCurves) {
  content::OwnCarSetup desc;
  game::CarEngine& car = MakeCar(desc);
  Steps(1);
  ASSERT_TRUE(car._wheelColliers[3]);
  for (int i = 0; i < 4; ++i) {
    engine::WheelCollider& w = *car._wheelColliers[i];
    EXPECT_FLOAT_EQ(w.suspensionDistance, desc.suspensionRange);
    EXPECT_FLOAT_EQ(w.suspensionSpring.spring, i < 2 ? desc.springFront : desc.springRear);
    EXPECT_FLOAT_EQ(w.mass, 150.0f);
    EXPECT_FLOAT_EQ(w.wheelDampingRate, 1.25f);
    EXPECT_TRUE(car._wheelMeshes[i]);
    EXPECT_TRUE(car._wheelEffects[i]);
  }
  EXPECT_FLOAT_EQ(car._sidewaysWFC.extremumSlip, 0.11f);
  EXPECT_FLOAT_EQ(car._brakeWFC.extremumValue, 1.5f);
  EXPECT_FLOAT_EQ(car._cachedForwardsStiffness, 1.0f);
  EXPECT_FALSE(car.brakeEffects->ActiveSelf());
  EXPECT_FALSE(car.reverseEffect->ActiveSelf());
  EXPECT_FALSE(car.speedTypeMPH);
  // The centre-of-mass marker moved the body's centre of mass.
  EXPECT_FLOAT_EQ(car.Body()->CenterOfMass().y, desc.centerOfMass.y);
}

// Readings at 10 m/s along each axis; the scaled factors are the car's own units.
TEST_F(CarEngineTest, SpeedReadingsUseTheScaledFactors) {
  game::CarEngine& car = MakeCar();
  Settle();
  struct Case {
    Vec3 velocity;
    float mps, mph, kph, current;
  } cases[] = {
      {{0, 0, 10}, 10.0f, 32.369363f, 46.0f, 32.369363f},
      {{0, 0, -10}, -10.0f, -32.369363f, -46.0f, 32.369363f},
      {{10, 0, 0}, 0.0f, 0.0f, 0.0f, 32.369363f},
  };
  for (const Case& c : cases) {
    car.Body()->SetVelocity(c.velocity);
    EXPECT_NEAR(car.GetCurrentMPS(), c.mps, 1e-3f);
    EXPECT_NEAR(car.GetCurrentMPH(), c.mph, 1e-3f);
    EXPECT_NEAR(car.GetCurrentKPH(), c.kph, 1e-3f);
    EXPECT_NEAR(car.CurrentSpeed(), c.current, 1e-3f);
  }
  EXPECT_FLOAT_EQ(game::CarEngine::Convert_Miles_Per_Hour_To_Meters_Per_Second(100.0f), 44.704f);
  EXPECT_FLOAT_EQ(game::CarEngine::Convert_Meters_Per_Second_To_Miles_Per_Hour(10.0f), 22.369363f);
  EXPECT_FLOAT_EQ(car.GetTopSpeed(), car._topSpeed);
}

TEST_F(CarEngineTest, GearboxShiftsUpThroughAllGearsThenDownUnderBraking) {
  auto& d = MakeDrivenCar();
  game::CarEngine& car = *d.car;
  Settle();
  // Every up-shift is one gear at a time, above the up-shift rpm.
  d.Drive(1.0f);
  int gear = 0;
  float distance = 0.0f;
  for (int i = 0; i < 25 * 50 && car.CurrentSpeed() < car._topSpeed; ++i) {
    Steps(1);
    if (car.GetCurrentGear() != gear) {
      EXPECT_EQ(car.GetCurrentGear(), gear + 1);
      EXPECT_FLOAT_EQ(car._throttle, 0.0f);  // held back right after the shift
      gear = car.GetCurrentGear();
    }
    distance = car.GetTransform().Position().z;
  }
  EXPECT_EQ(gear, 5);
  EXPECT_GE(car.CurrentSpeed(), car._topSpeed);
  EXPECT_LT(distance, 500.0f);  // on a straight the race track can hold

  // Braking: the gears come down one by one and back to first below 5 on the MPH figure.
  d.Drive(-1.0f);
  int lowest = gear;
  bool downOneAtATime = true;
  for (int i = 0; i < 15 * 50 && car.GetCurrentMPS() > 0.05f; ++i) {
    Steps(1);
    if (car.GetCurrentGear() < lowest - 1 && car.GetCurrentMPH() >= 5.0f) downOneAtATime = false;
    lowest = std::min(lowest, car.GetCurrentGear());
  }
  EXPECT_TRUE(downOneAtATime);
  EXPECT_EQ(car.GetCurrentGear(), 0);
  EXPECT_LT(car.GetCurrentMPS(), 0.5f);
}

TEST_F(CarEngineTest, ThrottleRecoversOverTheHoldOffAfterAnUpShift) {
  auto& d = MakeDrivenCar();
  game::CarEngine& car = *d.car;
  Settle();
  ASSERT_EQ(AccelerateTo(d, 1, 10.0f), 1);
  EXPECT_FLOAT_EQ(car._throttle, 0.0f);
  EXPECT_NEAR(car._gearChange, 0.5f - kStep, 1e-5f);  // the frame's count-down runs after the step
  Steps(1);
  const float first = car._throttle;
  Steps(1);
  EXPECT_GT(car._throttle, first);
  EXPECT_LT(car._throttle, 1.0f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(car._throttle, 1.0f);
}

// Launching from rest spins the wheels; traction control answers by cutting torque.
TEST_F(CarEngineTest, TractionControlCutsTorqueUnderWheelSpin) {
  content::OwnCarSetup desc;
  desc.tractionControl = true;
  auto& withTc = MakeDrivenCar(desc, {0, 0.02f, 0});
  desc.tractionControl = false;
  auto& without = MakeDrivenCar(desc, {10, 0.02f, 0});
  Settle();
  withTc.Drive(1.0f);
  without.Drive(1.0f);
  float lowestScale = 1.0f, worstSlipWithout = 0.0f, lowestTorqueRatio = 1.0f;
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    lowestScale = std::min(lowestScale, withTc.car->_tractionScale);
    worstSlipWithout = std::max(worstSlipWithout, std::fabs(without.car->_forwardSlip));
    const float full = without.car->_wheelColliers[0]->motorTorque;
    if (full > 0.0f) lowestTorqueRatio = std::min(lowestTorqueRatio, withTc.car->_wheelColliers[0]->motorTorque / full);
  }
  EXPECT_GT(worstSlipWithout, 0.3f);
  EXPECT_LT(lowestScale, 0.5f);
  EXPECT_LT(lowestTorqueRatio, 0.5f);
  EXPECT_FLOAT_EQ(without.car->_tractionScale, 1.0f);
  // Rolling on, in the gears where the engine no longer out-pulls the tyres, the full torque returns.
  Seconds(15.0f);
  EXPECT_FLOAT_EQ(withTc.car->_tractionScale, 1.0f);
}

// Traction control holds the fastest-spinning wheel near its limit: on a launch and
// out of a bend at full throttle (the inside front wheel, unloaded) no wheel spins past
// the smoke's 1 m/s for more than a moment. A cut of one step a physics step, watching
// only the front wheels, let them spin past it for 1.9 s and 1.2 s, and the AI's cars
// smoked out of every corner.
TEST_F(CarEngineTest, TractionControlKeepsEveryWheelShortOfSmoke) {
  struct Case {
    const char* what;
    float speed;  // m/s reached gently first
    float steering;
  } cases[] = {{"launch", 0.0f, 0.0f}, {"out of a bend", 17.0f, 0.6f}};
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    content::OwnCarSetup desc;
    desc.tractionControl = true;
    auto& d = MakeDrivenCar(desc, {x, 0.02f, 0});
    x += 200.0f;
    game::CarEngine& car = *d.car;
    Settle();
    for (int i = 0; i < 1500 && car.GetCurrentMPS() < c.speed; ++i) {
      d.Drive(0.3f);
      Steps(1);
    }
    d.steering = c.steering;
    d.Drive(1.0f);
    float smoking = 0.0f, fastest = 0.0f;
    for (int i = 0; i < static_cast<int>(4.0f / kStep); ++i) {
      Steps(1);
      float spin = 0.0f;
      for (const auto& wheel : car._wheelColliers) {
        engine::WheelHit hit;
        if (wheel->GetGroundHit(hit)) spin = std::max(spin, hit.forwardSlip);
      }
      fastest = std::max(fastest, spin);
      if (spin >= car.slipFactor()) smoking += kStep;
    }
    EXPECT_GT(fastest, car._tractionControlSlip) << "the wheels did spin: the aid had work to do";
    EXPECT_LT(smoking, 0.5f) << "seconds a wheel spun past the smoke's threshold; fastest " << fastest << " m/s";
    car.GetSceneObject().SetActive(false);
  }
}

// Full reverse while rolling forward brakes; the player's car pulls backwards at the same
// time (a stamp of the stick locks the wheels), an AI's car only once it has stopped
// (braking and reversing at once smoked through every braking zone).
TEST_F(CarEngineTest, FullReverseWhileRollingForwardBrakesThenDrivesBackwards) {
  for (bool brakeThenReverse : {false, true}) {
    SCOPED_TRACE(brakeThenReverse ? "brake, then reverse" : "brake and reverse at once");
    auto& d = MakeDrivenCar({}, {brakeThenReverse ? 10.0f : 0.0f, 0.02f, 0});
    game::CarEngine& car = *d.car;
    car._brakeThenReverse = brakeThenReverse;
    Settle();
    AccelerateTo(d, 1, 10.0f);
    Seconds(0.6f);  // past the shift's throttle hold-off
    d.Drive(-1.0f);
    Steps(2);  // the car's step of the first frame ran before the driver's
    engine::WheelCollider& w = *car._wheelColliers[0];
    if (brakeThenReverse) {
      EXPECT_FLOAT_EQ(w.motorTorque, 0.0f);
    } else {
      EXPECT_LT(w.motorTorque, 0.0f);
    }
    EXPECT_NEAR(w.brakeTorque, car._brakeTorque + car._coefEngineBraking * car._rpm / 60.0f, 1.0f);
    EXPECT_TRUE(car.brakeEffects->ActiveSelf());
    for (int i = 0; i < 10 * 50 && car.GetCurrentMPS() > -2.0f; ++i) Steps(1);
    EXPECT_LT(car.GetCurrentMPS(), -2.0f);
    EXPECT_EQ(car.GetCurrentGear(), 0);
    EXPECT_FLOAT_EQ(w.brakeTorque, 0.0f);  // throttle and motion agree again
    EXPECT_TRUE(car.reverseEffect->ActiveSelf());
    car.GetSceneObject().SetActive(false);
  }
}

TEST_F(CarEngineTest, PlayerSteeringLockNarrowsWithSpeed) {
  game::CarEngine& car = MakeCar();
  car._isPlayer = true;
  Settle();
  car.GetInput(1.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(car._steer, 30.0f);
  EXPECT_FLOAT_EQ(car._wheelColliers[1]->steerAngle, 30.0f);
  car.Body()->SetVelocity({0, 0, 20.0f / 3.2369363f});  // CurrentSpeed 20
  car.GetInput(1.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(car._steer, 15.0f, 1e-3f);
  car.GetInput(-3.0f, 0.0f, 0.0f, 0.0f);  // steering is clamped
  EXPECT_NEAR(car._steer, -15.0f, 1e-3f);
  car._isPlayer = false;
  car.GetInput(1.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(car._steer, 30.0f);
}

TEST_F(CarEngineTest, OnTheGridNoTorqueActsAndTheRevsFollowTheThrottle) {
  auto& d = MakeDrivenCar();
  game::CarEngine& car = *d.car;
  car._start = false;
  Settle();
  d.Drive(0.5f);
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(car.GetCurrentRPM(), 2250.0f);
  EXPECT_LT(std::fabs(car.GetCurrentMPS()), 0.05f);
  EXPECT_FLOAT_EQ(car._wheelColliers[0]->motorTorque, 0.0f);
  d.Drive(-0.5f);
  Steps(1);
  EXPECT_FLOAT_EQ(car.GetCurrentRPM(), 0.0f);
  car._start = true;
  d.Drive(1.0f);
  Seconds(1.0f);
  EXPECT_GT(car.GetCurrentMPS(), 1.0f);
}

// Instruments move only while the driver's view is live; on the grid the rev
// needle follows the throttle.
TEST_F(CarEngineTest, CockpitInstrumentsFollowOnlyInTheDriversView) {
  auto& d = MakeDrivenCar();
  game::CarEngine& car = *d.car;
  engine::Transform& cockpit = car.GetTransform();
  auto part = [&](const char* name, Vec3 euler) -> engine::Transform& {
    engine::Transform& t = Create(name, &cockpit).GetTransform();
    t.SetLocalEulerAngles(euler);
    return t;
  };
  car.SpeedNeedle = part("Speed Needle", {10, 20, 0});
  car.SpeedNeedleRotateRange = {30, 270};
  car.RpmNeedle = part("Rpm Needle", {5, 0, 0});
  car.RpmNeedleRotateRange = {0, 180};
  car.steeringWheel = part("Steering Wheel", {0, 0, 0});
  car._start = false;
  d.Drive(0.5f);
  d.steering = 1.0f;
  Seconds(1.0f);
  EXPECT_NEAR(car.SpeedNeedle->LocalEulerAngles().z, 0.0f, 1e-3f);
  EXPECT_NEAR(car.RpmNeedle->LocalEulerAngles().z, 0.0f, 1e-3f);
  EXPECT_NEAR(car.steeringWheel->LocalEulerAngles().z, 0.0f, 1e-3f);

  car.interiorActive = 1;
  Seconds(12.0f);
  const Vec3 speed = car.SpeedNeedle->LocalEulerAngles();
  EXPECT_NEAR(speed.x, 10.0f, 0.01f);
  EXPECT_NEAR(speed.y, 20.0f, 0.01f);
  EXPECT_NEAR(speed.z, 30.0f, 0.5f);                                    // speed 0
  EXPECT_NEAR(car.RpmNeedle->LocalEulerAngles().z, 45.0f, 0.5f);        // 2250 rpm of 9000
  EXPECT_NEAR(car.steeringWheel->LocalEulerAngles().z, 45.0f, 0.5f);  // full lock x 1.5
}

// Friction per step: the stiffness table of the gears, the override for one step,
// and the brake curve while the throttle opposes the motion.
TEST_F(CarEngineTest, FrictionStiffnessFollowsGearOverrideAndBrakeChoice) {
  game::CarEngine& car = MakeCar();
  Settle();
  struct Case {
    size_t ratios;
    int gear;
    float forward;
  } cases[] = {{6, 5, 1.0f}, {6, 0, 0.375f}, {4, 0, 0.4375f}};
  for (const Case& c : cases) {
    car._gearRatios.assign(c.ratios, 1.0f);
    car._currentGear = c.gear;
    car.UpdateFriction({0, 0, 1});
    EXPECT_FLOAT_EQ(car._wheelColliers[2]->ForwardFriction().stiffness, c.forward) << c.ratios << " " << c.gear;
    EXPECT_FLOAT_EQ(car._wheelColliers[2]->SidewaysFriction().stiffness, 2.5f);
  }
  car.SetSidewaysStiffnessOverride(0.5f);
  car.UpdateFriction({0, 0, 1});
  EXPECT_FLOAT_EQ(car._wheelColliers[0]->SidewaysFriction().stiffness, 0.5f);
  car.UpdateFriction({0, 0, 1});
  EXPECT_FLOAT_EQ(car._wheelColliers[0]->SidewaysFriction().stiffness, 2.5f);
  // Zero throttle rolling backwards selects the brake curve; rolling forwards the driving one.
  car._throttle = 0.0f;
  car.UpdateFriction({0, 0, -1});
  EXPECT_FLOAT_EQ(car._wheelColliers[3]->ForwardFriction().extremumSlip, 1.1f);
  car.UpdateFriction({0, 0, 1});
  EXPECT_FLOAT_EQ(car._wheelColliers[3]->ForwardFriction().extremumSlip, 0.4f);
}

// Drag on a car up in the air (no tyre forces), from the velocity it loses in one step.
TEST_F(CarEngineTest, DragActsPerAxisWithTheSideMultiplier) {
  game::CarEngine& car = MakeCar({}, content::OwnCarDriver::None, {0, 50, 0});
  car._coefRollingResistance = 0.0f;
  Steps(1);
  car.Body()->useGravity = false;
  const float mass = car.Body()->mass;
  struct Case {
    Vec3 velocity;
    float force;
  } cases[] = {{{0, 0, 20}, 120.41f}, {{20, 0, 0}, 361.23f}};
  for (const Case& c : cases) {
    car.Body()->SetVelocity(c.velocity);
    car.Body()->SetAngularVelocity({});
    Steps(1);
    const float lost = c.velocity.Length() - car.Body()->Velocity().Length();
    EXPECT_NEAR(lost * mass / kStep, c.force, c.force * 0.01f);
  }
}

// With no command a rolling car comes to rest; without rolling resistance it rolls on.
TEST_F(CarEngineTest, RollingResistanceStopsACoastingCar) {
  content::OwnCarSetup desc;
  auto& rolling = MakeDrivenCar(desc, {0, 0.02f, 0});
  auto& free = MakeDrivenCar(desc, {10, 0.02f, 0});
  free.car->_coefRollingResistance = 0.0f;
  Settle();
  for (auto* d : {&rolling, &free}) d->car->Body()->SetVelocity({0, 0, 1.5f});
  Seconds(16.0f);
  EXPECT_LT(std::fabs(rolling.car->GetCurrentMPS()), 0.15f);
  EXPECT_GT(free.car->GetCurrentMPS(), 0.5f);
}

// A car thrown sideways slides on all four tyres: all smoke, one skid sound plays;
// once it grips again the sound stops and the trails are left on the road.
TEST_F(CarEngineTest, SlidingWheelsSmokeAndOneSkidSoundPlays) {
  auto& d = MakeDrivenCar();
  game::CarEngine& car = *d.car;
  Settle();
  car.Body()->SetVelocity({15, 0, 0});
  Steps(3);
  EXPECT_TRUE(car.isSlipping());
  int smoking = 0, playing = 0;
  for (auto& fx : car._wheelEffects) {
    smoking += fx->EmittedCount() > 0;
    playing += fx->PlayingAudio();
  }
  EXPECT_EQ(smoking, 4);
  EXPECT_EQ(playing, 1);
  EXPECT_TRUE(car.AnySkidSoundPlaying());
  EXPECT_NE(car._wheelEffects[0]->RunningTrail(), nullptr);
  Seconds(4.0f);
  EXPECT_FALSE(car.AnySkidSoundPlaying());
  EXPECT_EQ(car._wheelEffects[0]->RunningTrail(), nullptr);
  EXPECT_FALSE(car.isSlipping());
}

// The handbrake locks the rear axle on the low-grip handbrake curve: a steered car
// at speed swings its tail out.
TEST_F(CarEngineTest, HandbrakeLocksTheRearAndSwingsTheTail) {
  auto& d = MakeDrivenCar();
  game::CarEngine& car = *d.car;
  Settle();
  AccelerateTo(d, 2, 10.0f);
  d.steering = 0.4f;
  d.handbrake = 1.0f;
  d.Drive(0.0f);
  Steps(2);
  EXPECT_GE(car._wheelColliers[2]->brakeTorque, 10000.0f);
  EXPECT_FLOAT_EQ(car._wheelColliers[3]->SidewaysFriction().stiffness, 0.2f);
  EXPECT_LT(car._wheelColliers[0]->brakeTorque, 10000.0f);
  float worstRearSlip = 0.0f;
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    worstRearSlip = std::max(worstRearSlip, std::fabs(car._sidewaysSlip));
  }
  EXPECT_GT(worstRearSlip, 0.25f);
  d.handbrake = 0.0f;
  Steps(2);
  EXPECT_LT(car._wheelColliers[2]->brakeTorque, 10000.0f);
  EXPECT_FLOAT_EQ(car._wheelColliers[3]->SidewaysFriction().stiffness, 2.5f);
}

}  // namespace

// The AI driver and the player's input on the game's own car model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_control.h"
#include "own_car_fixture.h"

namespace {

using engine::Vec3;
using own_car_test::OwnCarTest;

// Stands in for the route tracker: keeps the target a few metres ahead of the car
// on a circle round the origin, facing along the circle.
class CircleTarget : public engine::Component {
 public:
  engine::Handle<engine::Transform> car, target;
  float radius = 30.0f;
  float lookAhead = 12.0f;  // metres along the circle
  float travelled = 0.0f;   // radians the car went round, counter-clockwise
  float worstOffset = 0.0f;
  void OnFrame() override {
    Vec3 p = car->Position();
    float angle = std::atan2(p.z, p.x);
    if (started_) travelled += engine::DeltaAngle(last_ * engine::kRad2Deg, angle * engine::kRad2Deg) * engine::kDeg2Rad;
    last_ = angle;
    started_ = true;
    worstOffset = std::max(worstOffset, std::fabs(std::sqrt(p.x * p.x + p.z * p.z) - radius));
    float ahead = angle + lookAhead / radius;
    target->SetPosition({radius * std::cos(ahead), 0, radius * std::sin(ahead)});
    target->SetRotation(engine::Quat::LookRotation({-std::sin(ahead), 0, std::cos(ahead)}));
  }

 private:
  float last_ = 0.0f;
  bool started_ = false;
};

class AiControlTest : public OwnCarTest {
 protected:
  engine::Transform& Target(Vec3 position, Vec3 forward = {0, 0, 1}) {
    engine::Transform& t = Create("Target").GetTransform();
    t.SetPosition(position);
    t.SetRotation(engine::Quat::LookRotation(forward));
    return t;
  }
  // An AI car at the origin facing +z, driving to `target`, without wander.
  game::AiControl& MakeAi(engine::Transform* target, Vec3 position = {0, 0.02f, 0}, const char* name = "AI") {
    game::CarEngine& car = MakeCar({}, content::OwnCarDriver::Ai, position, target, name);
    auto& ai = *car.GetSceneObject().GetComponent<game::AiControl>();
    ai._lateralWanderDistance = 0.0f;
    ai._accelWanderAmount = 0.0f;
    ai._start = true;
    return ai;
  }
  game::CarEngine& Car(game::AiControl& ai) { return *ai._carEngine; }
};

TEST_F(AiControlTest, WithoutATargetTheCarGetsNoCommandsAndRollsToAStop) {
  game::AiControl& ai = MakeAi(nullptr);
  Steps(10);
  Car(ai).Body()->SetVelocity({0, 0, 1.5f});
  Seconds(16.0f);
  EXPECT_FLOAT_EQ(Car(ai)._controllerThrottle, 0.0f);
  EXPECT_FLOAT_EQ(Car(ai)._steer, 0.0f);
  EXPECT_LT(std::fabs(Car(ai).GetCurrentMPS()), 0.15f);
}

// Desired speed by brake condition for a standing car (no spin), top 180.
TEST_F(AiControlTest, DesiredSpeedFollowsTheBrakeCondition) {
  struct Case {
    game::BrakeCondition condition;
    Vec3 targetPosition, targetForward;
    float desired;
  } cases[] = {
      {game::BrakeCondition::NeverBrake, {0, 0, 5}, {1, 0, 0}, 180.0f},
      {game::BrakeCondition::TargetDistance, {0, 0, 50}, {0, 0, 1}, 94.5f},
      {game::BrakeCondition::TargetDistance, {0, 0, 150}, {0, 0, 1}, 180.0f},
      {game::BrakeCondition::TargetDirectionDiference, {0, 0, 50}, {std::sin(25 * engine::kDeg2Rad), 0, std::cos(25 * engine::kDeg2Rad)}, 94.5f},
      {game::BrakeCondition::TargetDirectionDiference, {0, 0, 50}, {0, 0, -1}, 9.0f},
  };
  engine::Transform& target = Target({0, 0, 50});
  game::AiControl& ai = MakeAi(&target);
  Car(ai)._topSpeed = 180.0f;
  ai._cautiousSpeedFactor = 0.05f;
  ai._cautiousMaxAngle = 50.0f;
  Seconds(0.5f);
  ai._start = false;
  Steps(5);
  for (const Case& c : cases) {
    ai._brakeCondition = c.condition;
    target.SetPosition(Car(ai).GetTransform().Position() + c.targetPosition);
    target.SetRotation(engine::Quat::LookRotation(c.targetForward));
    Car(ai).Body()->SetVelocity({});
    Car(ai).Body()->SetAngularVelocity({});
    ai._start = true;
    Steps(1);
    ai._start = false;
    EXPECT_NEAR(ai.DesiredSpeed(), c.desired, 0.5f) << static_cast<int>(c.condition);
  }
}

TEST_F(AiControlTest, ThrottleClosesTheGapAndBrakesAboveTheDesiredSpeed) {
  engine::Transform& target = Target({0, 0, 50});
  game::AiControl& ai = MakeAi(&target);
  ai._brakeCondition = game::BrakeCondition::NeverBrake;
  ai._accelWanderAmount = 0.1f;
  Seconds(0.5f);
  // From standstill: clamp(180 x 0.04) = 1 before the wander, 0.9..1 after it.
  Steps(1);
  EXPECT_GE(Car(ai)._controllerThrottle, 0.9f);
  EXPECT_LE(Car(ai)._controllerThrottle, 1.0f);
  // Above CurrentSpeed 100 with 94.5 wanted the brake sensitivity gives full brake.
  Car(ai)._topSpeed = 180.0f;
  for (int i = 0; i < 20 * 50 && Car(ai).CurrentSpeed() < 100.0f; ++i) {
    target.SetPosition(Car(ai).GetTransform().Position() + Vec3{0, 0, 50});
    Steps(1);
  }
  ASSERT_GE(Car(ai).CurrentSpeed(), 100.0f);
  ai._brakeCondition = game::BrakeCondition::TargetDistance;
  ai._cautiousSpeedFactor = 0.05f;
  ai._accelWanderAmount = 0.0f;
  target.SetPosition(Car(ai).GetTransform().Position() + Vec3{0, 0, 50});
  Steps(1);
  EXPECT_FLOAT_EQ(Car(ai)._controllerThrottle, -1.0f);
  EXPECT_FLOAT_EQ(Car(ai).BrakeInput, 1.0f);
}

TEST_F(AiControlTest, SteersTowardTheAimPoint) {
  struct Case {
    Vec3 aim;
    float steer;  // of the full lock
  } cases[] = {{{0, 0, 20}, 0.0f}, {{20, 0, 0}, 1.0f}, {{-20, 0, 0}, -1.0f}, {{2, 0, 20}, 0.05f * 5.7106f}};
  engine::Transform& target = Target({0, 0, 20});
  game::AiControl& ai = MakeAi(&target);
  Seconds(0.5f);
  for (const Case& c : cases) {
    target.SetPosition(c.aim);
    Steps(1);
    EXPECT_NEAR(Car(ai)._steer / Car(ai)._maximumTurn, c.steer, 0.01f);
  }
}

// A traffic reader's advice: the aim moves across by the pass offset (along the target's
// right) and the desired speed stays under the traffic's.
TEST_F(AiControlTest, TrafficAdviceMovesTheAimAndCapsTheSpeed) {
  engine::Transform& target = Target({0, 0, 20});
  game::AiControl& ai = MakeAi(&target);
  ai._brakeCondition = game::BrakeCondition::NeverBrake;
  Seconds(0.5f);
  ai._passOffset = 2.0f;
  ai._trafficSpeed = 40.0f;
  Steps(1);
  // As for an aim point 2 m right at 20 m: the angle's 5.71 degrees of steer sensitivity.
  EXPECT_NEAR(Car(ai)._steer / Car(ai)._maximumTurn, 0.05f * 5.7106f, 0.01f);
  EXPECT_FLOAT_EQ(ai.DesiredSpeed(), 40.0f);
  ai._passOffset = 0.0f;
  ai._trafficSpeed = std::numeric_limits<float>::infinity();
  Steps(1);
  EXPECT_NEAR(Car(ai)._steer, 0.0f, 0.3f);
  EXPECT_FLOAT_EQ(ai.DesiredSpeed(), Car(ai)._topSpeed);
}

TEST_F(AiControlTest, StopsWhenTheTargetIsReached) {
  engine::Transform& target = Target({0, 0, 1.0f});
  game::AiControl& ai = MakeAi(&target);
  ai._StopWhenTargetReached = true;
  Seconds(0.5f);
  EXPECT_FALSE(ai._start);
  ai.SetTarget(Target({0, 0, 40}));
  EXPECT_TRUE(ai._start);
  Seconds(1.0f);
  EXPECT_TRUE(ai._start);
  EXPECT_GT(Car(ai).GetCurrentMPS(), 0.5f);
}

// Touching another car: a car ahead halves the desired speed and shifts the aim
// away for a second; a car behind only shifts the aim; a wall changes nothing.
TEST_F(AiControlTest, TouchingAnotherCarSwervesAwayForASecond) {
  engine::Transform& target = Target({0, 0, 60});
  game::AiControl& ai = MakeAi(&target);
  ai._brakeCondition = game::BrakeCondition::NeverBrake;
  ai._lateralWanderDistance = 3.0f;
  game::CarEngine& other = MakeCar({}, content::OwnCarDriver::None, {1.0f, 0.02f, 4.1f}, nullptr, "Other");
  Steps(3);
  EXPECT_GT(ai._avoidOtherCarTime, runtime.GetTime().time);
  EXPECT_FLOAT_EQ(ai._avoidOtherCarSlowdown, 0.5f);
  EXPECT_FLOAT_EQ(ai._avoidPathOffset, -3.0f);  // the other car is to the right: aim left
  EXPECT_NEAR(ai.DesiredSpeed(), 0.5f * Car(ai)._topSpeed, 1e-3f);

  // The other car moved behind, to the left.
  other.Body()->MovePosition(Car(ai).GetTransform().Position() + Vec3{-1.0f, 0.0f, -4.1f});
  other.Body()->SetVelocity({});
  Steps(3);
  EXPECT_FLOAT_EQ(ai._avoidOtherCarSlowdown, 1.0f);
  EXPECT_FLOAT_EQ(ai._avoidPathOffset, 3.0f);

  // Gone: a second after the last touch the avoidance ends.
  other.GetSceneObject().SetActive(false);
  Seconds(1.1f);
  EXPECT_LT(ai._avoidOtherCarTime, runtime.GetTime().time);
  EXPECT_NEAR(ai.DesiredSpeed(), Car(ai)._topSpeed, 1e-3f);
}

TEST_F(AiControlTest, AWallIsNoCarToAvoid) {
  engine::Transform& target = Target({0, 0, 60});
  game::AiControl& ai = MakeAi(&target);
  auto& wall = Create("Wall");
  wall.GetTransform().SetPosition({0, 1, 6});
  wall.AddComponent<engine::BoxCollider>().SetSize({10, 2, 1});
  Seconds(3.0f);
  EXPECT_FLOAT_EQ(ai._avoidOtherCarTime, 0.0f);
}

TEST_F(AiControlTest, FollowsATargetRoundASmallLoop) {
  engine::Transform& target = Target({30, 0, 12});
  game::AiControl& ai = MakeAi(&target, {30, 0.02f, 0});
  ai._brakeCondition = game::BrakeCondition::TargetDirectionDiference;
  ai._lateralWanderDistance = 1.0f;
  ai._accelWanderAmount = 0.1f;
  Car(ai)._topSpeed = 70.0f;
  auto& loop = Create("Loop").AddComponent<CircleTarget>();
  loop.car = Car(ai).GetTransform();
  loop.target = target;
  Seconds(25.0f);
  EXPECT_GT(loop.travelled, 2.0f * engine::kPi);
  EXPECT_LT(loop.worstOffset, 6.0f);
}

class CarControlTest : public OwnCarTest {};

// The vertical axis is throttle and foot brake at once; "Jump" reaches the handbrake.
TEST_F(CarControlTest, InputAxesDriveTheCar) {
  game::CarEngine& car = MakeCar({}, content::OwnCarDriver::Player);
  ASSERT_NE(car.GetSceneObject().GetComponent<game::CarControl>(), nullptr);
  EXPECT_TRUE(car._isPlayer);
  Seconds(0.5f);
  input().SetAxis("Vertical", 1.0f);
  Seconds(2.0f);
  EXPECT_FLOAT_EQ(car._controllerThrottle, 1.0f);
  EXPECT_FLOAT_EQ(car.BrakeInput, 0.0f);
  EXPECT_GT(car.GetCurrentMPS(), 3.0f);

  input().SetAxis("Vertical", -0.5f);
  input().SetAxis("Horizontal", -1.0f);
  Steps(1);
  EXPECT_FLOAT_EQ(car._controllerThrottle, -0.5f);
  EXPECT_FLOAT_EQ(car.BrakeInput, 0.5f);
  EXPECT_LT(car._steer, 0.0f);
  EXPECT_FLOAT_EQ(car._wheelColliers[0]->steerAngle, car._steer);
  EXPECT_FALSE(car.HandbrakeOn());

  input().SetAxis("Jump", 1.0f);
  Steps(2);
  EXPECT_FLOAT_EQ(car.HandbrakeInput, 1.0f);
  EXPECT_TRUE(car.HandbrakeOn());
}

}  // namespace

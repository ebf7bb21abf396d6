/*
 * Builds a drivable car inside a runtime and hands back a small handle to it. MakeTestCar creates
 * the root with its body and chassis box, hangs four wheels under it and stores pointers to them
 * in a TestCar. Tests then set torque and steering through the handle and read position and speed
 * from it.
 */
#pragma once
// A box-bodied car of 1500 kg on four wheels, for the physics tests.
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace testing_support {

struct TestCar {
  static constexpr float kRadius = 0.35f;
  static constexpr float kTravel = 0.2f;
  static constexpr float kTarget = 0.5f;
  // Root height that puts every wheel at its target position on flat ground at y = 0.
  static constexpr float kRideHeight = kRadius + kTravel * (1.0f - kTarget);

  // Null until MakeTestCar fills them, and the methods dereference them unchecked. Copies of the
  // struct steer the same car.
  engine::SceneObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::WheelCollider* wheels[4] = {};  // FL, FR, RL, RR
  engine::WheelCollider& FL() const { return *wheels[0]; }
  engine::WheelCollider& FR() const { return *wheels[1]; }
  engine::WheelCollider& RL() const { return *wheels[2]; }
  engine::WheelCollider& RR() const { return *wheels[3]; }
  engine::Vec3 Position() const { return root->GetTransform().Position(); }
  // Signed: negative when rolling backwards, and sideways sliding adds nothing.
  float Speed() const { return Dot(body->Velocity(), root->GetTransform().Forward()); }
  // The torque goes to each rear wheel, not split between them, and stays set until the next call.
  void Drive(float rearTorque) const {
    RL().motorTorque = rearTorque;
    RR().motorTorque = rearTorque;
  }
  void Brake(float torque) const {
    for (engine::WheelCollider* w : wheels) w->brakeTorque = torque;
  }
  void Steer(float degrees) const {
    FL().steerAngle = degrees;
    FR().steerAngle = degrees;
  }
};

// Box chassis 1.8 x 0.6 x 4.2 m, resting at its target height when put at kRideHeight.
inline TestCar MakeTestCar(engine::Runtime& runtime, engine::Vec3 position = {0, TestCar::kRideHeight, 0},
                           engine::Quat rotation = engine::Quat::Identity()) {
  TestCar car;
  car.root = &runtime.CreateObject("Car");
  car.root->GetTransform().SetPositionAndRotation(position, rotation);
  car.body = &car.root->AddComponent<engine::Rigidbody>();
  car.body->mass = 1500.0f;
  car.body->angularDrag = 0.05f;
  auto& box = car.root->AddComponent<engine::BoxCollider>();
  box.SetSize({1.8f, 0.6f, 4.2f});
  // Relative to the root: the underside is at 0.35 - 0.3 = 0.05 m, so 0.5 m above the ground at
  // kRideHeight.
  box.SetCenter({0, 0.35f, 0});
  const char* names[4] = {"FL", "FR", "RL", "RR"};
  // Same order as names and the FL to RR accessors; the axles are 2.6 m apart, the wheels of a
  // pair 1.6 m.
  const engine::Vec3 spots[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
  for (int i = 0; i < 4; ++i) {
    engine::SceneObject& w = runtime.CreateObject(names[i], &car.root->GetTransform());
    w.GetTransform().SetLocalPosition(spots[i]);
    auto& wheel = w.AddComponent<engine::WheelCollider>();
    wheel.radius = TestCar::kRadius;
    wheel.suspensionDistance = TestCar::kTravel;
    wheel.suspensionSpring = {35000.0f, 4500.0f, TestCar::kTarget};
    wheel.mass = 20.0f;
    wheel.forceAppPointDistance = 0.1f;
    car.wheels[i] = &wheel;
  }
  return car;
}

}  // namespace testing_support

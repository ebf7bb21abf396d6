#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "runtime_fixture.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::MeshCollider;
using engine::PhysicsWorld;
using engine::Quat;
using engine::Rigidbody;
using engine::Vec3;
using engine::WheelCollider;
using engine::WheelFrictionCurve;
using engine::WheelHit;

constexpr float kRadius = 0.35f;
constexpr float kTravel = 0.2f;
constexpr float kTarget = 0.5f;
// Root height that puts every wheel at its target position on flat ground at y = 0.
constexpr float kRideHeight = kRadius + kTravel * (1.0f - kTarget);

struct Car {
  GameObject* root = nullptr;
  Rigidbody* body = nullptr;
  WheelCollider* wheels[4] = {};  // FL, FR, RL, RR
  WheelCollider& FL() const { return *wheels[0]; }
  WheelCollider& FR() const { return *wheels[1]; }
  WheelCollider& RL() const { return *wheels[2]; }
  WheelCollider& RR() const { return *wheels[3]; }
  Vec3 Position() const { return root->GetTransform().Position(); }
  float Speed() const { return Dot(body->Velocity(), root->GetTransform().Forward()); }
  void Drive(float rearTorque) const {
    RL().motorTorque = rearTorque;
    RR().motorTorque = rearTorque;
  }
  void Brake(float torque) const {
    for (WheelCollider* w : wheels) w->brakeTorque = torque;
  }
  void Steer(float degrees) const {
    FL().steerAngle = degrees;
    FR().steerAngle = degrees;
  }
};

class WheelColliderTest : public testing_support::RuntimeTest {
 protected:
  static constexpr float kStep = 0.02f;

  PhysicsWorld& World() { return runtime.Service<PhysicsWorld>(); }

  // A flat road, 2 triangles 400 m across, top at y = 0 (or turned by `slopeDeg` about x).
  GameObject& Road(float slopeDeg = 0.0f) {
    GameObject& road = Create("Road");
    road.SetTag("Road");
    road.GetTransform().SetRotation(Quat::Euler(slopeDeg, 0, 0));
    const float h = 200.0f;
    road.AddComponent<MeshCollider>().SetMesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}, {0, 2, 1, 0, 3, 2});
    return road;
  }

  // Box chassis of 1500 kg with four wheels, resting at its target height.
  Car MakeCar(Vec3 position = {0, kRideHeight, 0}, Quat rotation = Quat::Identity()) {
    Car car;
    car.root = &Create("Car");
    car.root->GetTransform().SetPositionAndRotation(position, rotation);
    car.body = &car.root->AddComponent<Rigidbody>();
    car.body->mass = 1500.0f;
    car.body->angularDrag = 0.05f;
    auto& box = car.root->AddComponent<BoxCollider>();
    box.size = {1.8f, 0.6f, 4.2f};
    box.center = {0, 0.35f, 0};
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    const Vec3 spots[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    for (int i = 0; i < 4; ++i) {
      GameObject& w = Create(names[i], &car.root->GetTransform());
      w.GetTransform().SetLocalPosition(spots[i]);
      auto& wheel = w.AddComponent<WheelCollider>();
      wheel.radius = kRadius;
      wheel.suspensionDistance = kTravel;
      wheel.suspensionSpring = {35000.0f, 4500.0f, kTarget};
      wheel.mass = 20.0f;
      wheel.forceAppPointDistance = 0.1f;
      car.wheels[i] = &wheel;
    }
    return car;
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

TEST_F(WheelColliderTest, Explore) {
  Road();
  Car car = MakeCar();
  for (int i = 0; i < 50; ++i) {
    Step(5);
    WheelHit h;
    car.RL().GetGroundHit(h);
    std::printf("t=%.2f pos=(%.4f %.4f %.4f) v=%.3f comp=%.4f force=%.0f slip=%.3f/%.3f rpm=%.1f\n", (i + 1) * 5 * kStep,
                car.Position().x, car.Position().y, car.Position().z, car.Speed(), Compression(car.RL()), h.force,
                h.forwardSlip, h.sidewaysSlip, car.RL().Rpm());
    if (i == 10) car.Drive(800);
    if (i == 25) { car.Steer(30); }
    if (i == 35) { car.Drive(0); car.Steer(0); car.Brake(3000); }
  }
}

}  // namespace

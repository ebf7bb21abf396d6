


// Temporary: prints tuning numbers.
#include <cstdio>
#include <cstdlib>
#include "content/kit_car.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/physics_world.h"
#include "runtime_fixture.h"
#include "vehicle_kit/car_controller.h"

using namespace engine;

// Drives a kit car over flat ground and prints measurements; nothing is asserted, so the output
// has to be read. Environment variables override single tuning values for a run, and an unset one
// keeps the value from the spec or controller.
class Explore : public testing_support::RuntimeTest {
 protected:
  vehicle_kit::CarController* car = nullptr;
  void SetUp() override {
    auto& ground = Create("Ground");
    auto& mesh = ground.AddComponent<MeshCollider>();
    float h = 3000;
    // One square of 6 km a side centred on the origin, as two triangles wound so that the cross
    // product of their first two edges points up.
    mesh.SetMesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}, {0, 2, 1, 0, 3, 2});
    Runtime::BuildScope scope(runtime);
    auto& root = Create("Car");
    root.GetTransform().SetPosition({0, 0.05f, 0});
    content::KitCarSpec spec;
    // Spec values must be changed before BuildKitCar reads them, while the anti-roll values are
    // set on the finished controller. Text that is not a number becomes 0 through atof.
    if (getenv("RS")) spec.rearSidewaysFriction.stiffness = atof(getenv("RS"));
    if (getenv("FS")) spec.frontSidewaysFriction.stiffness = atof(getenv("FS"));
    if (getenv("RA")) spec.rearSidewaysFriction.asymptoteValue = atof(getenv("RA"));
    if (getenv("FP")) spec.forceAppPointDistance = atof(getenv("FP"));
    content::BuildKitCar(root, spec);
    car = root.GetComponent<vehicle_kit::CarController>();
    car->playerControlled = true;
    if (getenv("ARF")) car->antiRollFront = atof(getenv("ARF"));
    if (getenv("ARR")) car->antiRollRear = atof(getenv("ARR"));
  }
  // The printed times multiply step counts by the same 0.02 s, so a new step length has to be
  // changed there too.
  void Step(int n) { for (int i = 0; i < n; ++i) runtime.Frame(0.02f); }
};

TEST_F(Explore, Numbers) {
  // Two seconds for the car to drop from its start height and settle on its springs.
  Step(100);
  auto* body = car->Body();
  std::printf("rest y=%.4f\n", body->Position().y);
  WheelHit hit;
  car->rearRight->GetGroundHit(hit);
  std::printf("rr load=%.1f wheels=%d grounded=%d body=%p sprung=%.1f\n", hit.force, runtime.Service<PhysicsWorld>().WheelCount(), car->rearRight->IsGrounded(), (void*)car->rearRight->AttachedRigidbody(), car->rearRight->SprungMass());
  auto& in = runtime.Service<Input>();
  in.SetAxis("Vertical", 1);
  float t100 = -1;
  // 50 seconds of full throttle, long enough to print a top speed after the sprint.
  for (int i = 0; i < 2500; ++i) {
    Step(1);
    float kmh = car->ForwardSpeed() * 3.6f;
    // Keeps only the first crossing: reached at i = 249, it gives 250 * 0.02 = 5 s. A printed -1
    // means 100 km/h was never reached.
    if (t100 < 0 && kmh >= 100) t100 = (i + 1) * 0.02f;
    // One line every five seconds of game time.
    if (i % 250 == 0) {
      car->rearRight->GetGroundHit(hit);
      std::printf("t=%.1f v=%.1f km/h  slipF=%.3f pos=%.1f,%.2f,%.1f rpm=%.1f mt=%.1f bt=%.1f fwd=%.2f,%.2f,%.2f load=%.0f\n", (i + 1) * 0.02f, kmh, hit.forwardSlip,
                  body->Position().x, body->Position().y, body->Position().z, car->rearRight->Rpm(), car->rearRight->motorTorque, car->rearRight->brakeTorque, hit.forwardDir.x, hit.forwardDir.y, hit.forwardDir.z, hit.force);
    }
  }
  std::printf("0-100 %.2f s, top %.2f\n", t100, car->ForwardSpeed() * 3.6f);
  // hard turn at ~100 km/h
  in.SetAxis("Vertical", -1);
  while (car->ForwardSpeed() * 3.6f > 100) Step(1);
  in.SetAxis("Vertical", getenv("TH") ? atof(getenv("TH")) : 0.6f);
  in.SetAxis("Horizontal", -1);
  // The number of steps Jump is held from the start of the turn: 25 gives half a second, and unset
  // never presses it.
  int hb = getenv("HB") ? atoi(getenv("HB")) : 0;
  float maxSlip = 0;
  for (int i = 0; i < 200; ++i) {
    in.SetAxis("Jump", i < hb ? 1.0f : 0.0f);
    Step(1);
    car->rearRight->GetGroundHit(hit);
    // Sampled on every step, not only on printed ones, and without sign so that a slide to either
    // side counts.
    maxSlip = std::max(maxSlip, std::fabs(hit.sidewaysSlip));
    WheelHit fh; car->frontRight->GetGroundHit(fh);
    WheelHit lh; car->rearLeft->GetGroundHit(lh);
    // Any value turns this on, even 0, since only the variable's presence is tested.
    if (getenv("DUMP")) std::printf("  %d yaw=%.3f rr=%.3f rl=%.3f fr=%.3f loadRR=%.0f loadRL=%.0f loadFR=%.0f roll=%.2f\n", i, body->AngularVelocity().y, hit.sidewaysSlip, lh.sidewaysSlip, fh.sidewaysSlip, hit.force, lh.force, fh.force, body->Rotation().EulerAngles().z);
    if (i % 10 == 0)
      std::printf("turn t=%.2f v=%.1f rrSlip=%.3f yawrate=%.2f steer=%.1f\n", i * 0.02f, car->SpeedKmh(), hit.sidewaysSlip,
                  body->AngularVelocity().y, car->CurrentSteerAngle());
  }
  std::printf("max rr slip (no handbrake) %.3f\n", maxSlip);
  in.SetAxis("Horizontal", 0);
  in.SetAxis("Vertical", 0);
  // Four seconds without input, so the turn does not carry over into the brake test.
  Step(200);
  // brake test from current speed
  in.SetAxis("Vertical", 1);
  Step(300);
  float v0 = car->SpeedKmh();
  in.SetAxis("Vertical", -1);
  int steps = 0;
  // Stops at 0.5 m/s rather than at exact zero. The cap of 1000 steps, 20 s, ends the loop if the
  // car never slows that far.
  while (car->ForwardSpeed() > 0.5f && steps < 1000) { Step(1); ++steps; }
  std::printf("brake from %.1f km/h: %.2f s\n", v0, steps * 0.02f);
}

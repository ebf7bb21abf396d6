// Physics step cost per car: our WheelCollider cars against Bullet's own
// btRaycastVehicle doing the same work (same chassis, wheels, masses, step),
// 4 and 64 cars circling on a flat triangle-mesh ground; and what the physics
// shortcuts save: one seeded 16-car race with them and on the plain path.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "content/play/race_runner.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "tools/alloc_counter/alloc_counter.h"


namespace {

using engine::Vec3;

// Both scenes are built from these values, so a change here reaches our cars and Bullet's alike
// and the comparison stays fair. A step of 0.02 s means 50 steps a second.
constexpr float kStep = 0.02f;
constexpr float kMass = 1500.0f;
constexpr float kRadius = 0.35f;
constexpr float kTravel = 0.2f;
constexpr float kTarget = 0.5f;
constexpr float kSpring = 35000.0f;
constexpr float kDamper = 4500.0f;
constexpr float kWheelMass = 20.0f;
constexpr float kTorque = 600.0f;  // per rear wheel
constexpr float kSteerDeg = 10.0f;
constexpr float kDrag = 0.3f;
constexpr float kSpacing = 50.0f;  // between the centres of the cars' circles
// Three simulated seconds, run before timing and allocation counting begin, so that dropping onto
// the springs and first-time allocations stay out of the figures.
constexpr int kWarmupSteps = 150;

// Half sizes, as Bullet's box shape takes them: the chassis is 1.8 m wide, 0.6 m high and 4.2 m
// long. Our collider takes full sizes, so OurScene doubles them.
const btVector3 kHalfExtents(0.9f, 0.3f, 2.1f);
// Our collider is shifted up by this much inside the car. Bullet's box is centred on its body, so
// BulletScene raises the body and lowers the wheel points by the same amount.
const float kBoxCenterY = 0.35f;  // above the wheel hard points
// The front pair comes first: both scenes steer wheels 0 and 1 and drive wheels 2 and 3 by index.
const Vec3 kWheelSpots[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};

// Flat ground grid of 5 m cells, big enough for every car's circle.
struct GroundMesh {
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  explicit GroundMesh(int cars) {
    // The cars stand on the smallest square grid that holds them. For 4 cars side is 2, half is 2
    // * 50 / 2 + 20 = 70 m and cells is 28; for 64 cars they are 8, 220 m and 88. The cell size is
    // worked out again after rounding down, so the mesh still reaches exactly from -half to half.
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cars))));
    float half = side * kSpacing * 0.5f + 20.0f;
    int cells = static_cast<int>(2 * half / 5.0f);
    float cell = 2 * half / cells;
    for (int z = 0; z <= cells; ++z)
      for (int x = 0; x <= cells; ++x) vertices.push_back({-half + x * cell, 0, -half + z * cell});
    for (int z = 0; z < cells; ++z)
      for (int x = 0; x < cells; ++x) {
        // A row holds cells + 1 vertices, so c and d lie one row further along z than a and b.
        // Both triangles are wound so that their normals point up; swapping two indices would turn
        // a face over.
        int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
  }
};

// Fills the grid row by row around the origin: with 4 cars x0 is -25, so car 0 stands at (-25,
// -25) and car 3 at (25, 25) in x and z. The height is 0.35 + 0.2 * (1 - 0.5) = 0.45 m, which puts
// the wheels on the ground with the suspension at its target position. The side must be computed
// as in GroundMesh, or cars could start off the mesh.
Vec3 CarStart(int i, int cars) {
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cars))));
  float x0 = -(side - 1) * kSpacing * 0.5f;
  return {x0 + (i % side) * kSpacing, kRadius + kTravel * (1 - kTarget), x0 + (i / side) * kSpacing};
}

// --- Ours -----------------------------------------------------------------

struct OurScene {
  // The world and the bodies below are plain pointers to things reached through this runtime, so
  // they are only good while it lives.
  engine::Runtime runtime;
  engine::PhysicsWorld* world = nullptr;
  std::vector<engine::Rigidbody*> bodies;

  explicit OurScene(int cars) {
    GroundMesh mesh(cars);
    world = &runtime.Service<engine::PhysicsWorld>();
    engine::Runtime::BuildScope build(runtime);
    engine::SceneObject& ground = runtime.CreateObject("Road");
    ground.AddComponent<engine::MeshCollider>().SetMesh(mesh.vertices, mesh.indices);
    for (int i = 0; i < cars; ++i) {
      engine::SceneObject& car = runtime.CreateObject("Car");
      car.GetTransform().SetPosition(CarStart(i, cars));
      auto& body = car.AddComponent<engine::Rigidbody>();
      body.mass = kMass;
      body.drag = kDrag;
      body.angularDrag = 0.0f;
      auto& box = car.AddComponent<engine::BoxCollider>();
      box.SetSize({kHalfExtents.x() * 2, kHalfExtents.y() * 2, kHalfExtents.z() * 2});
      box.SetCenter({0, kBoxCenterY, 0});
      for (int w = 0; w < 4; ++w) {
        engine::SceneObject& wheelObject = runtime.CreateObject("Wheel", &car.GetTransform());
        wheelObject.GetTransform().SetLocalPosition(kWheelSpots[w]);
        auto& wheel = wheelObject.AddComponent<engine::WheelCollider>();
        wheel.radius = kRadius;
        wheel.suspensionDistance = kTravel;
        wheel.suspensionSpring = {kSpring, kDamper, kTarget};
        wheel.mass = kWheelMass;
        wheel.forceAppPointDistance = 0.1f;
        // Steering and torque are set once and stay constant, so the cars keep circling without
        // any input between steps.
        if (w < 2) wheel.steerAngle = kSteerDeg;
        if (w >= 2) wheel.motorTorque = kTorque;
      }
      bodies.push_back(&body);
    }
  }
  // Steps the physics world directly instead of running a whole frame, so the other work of a
  // frame is not timed.
  void Step() { world->OnPhysicsStep(kStep); }
  // Divides by the number of cars, so the scene needs at least one.
  float MeanSpeed() const {
    float s = 0;
    for (auto* b : bodies) s += b->Velocity().Length();
    return s / bodies.size();
  }
};

// --- Bullet's vehicle -----------------------------------------------------

struct BulletScene {
  // The order of these members matters: the world takes pointers to the four before it, and the
  // ray caster takes one to the world. Destruction runs in reverse, so the world goes before the
  // parts it uses.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bullet's triangle array points into these two vectors and does not copy them, so they live as
  // long as the scene and must not be resized once meshArray is built.
  std::vector<btVector3> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btBvhTriangleMeshShape> groundShape;
  std::unique_ptr<btRigidBody> ground;
  btBoxShape chassisShape{kHalfExtents};
  btDefaultVehicleRaycaster raycaster{&world};
  std::vector<std::unique_ptr<btRigidBody>> chassis;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

  explicit BulletScene(int cars) {
    world.setGravity(btVector3(0, -9.81f, 0));
    GroundMesh mesh(cars);
    for (Vec3 v : mesh.vertices) vertices.emplace_back(v.x, v.y, v.z);
    indices = mesh.indices;
    // Three ints lead from one triangle to the next, and a whole btVector3 from one vertex to the
    // next, because it carries a fourth, unused component.
    meshArray = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices.size() / 3), indices.data(),
                                                             3 * static_cast<int>(sizeof(int)),
                                                             static_cast<int>(vertices.size()), vertices[0].m_floats,
                                                             static_cast<int>(sizeof(btVector3)));
    groundShape = std::make_unique<btBvhTriangleMeshShape>(meshArray.get(), true);
    // Bullet's vehicle ray caster only accepts rigid bodies: a static one.
    ground = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, groundShape.get(), btVector3(0, 0, 0)));
    world.addRigidBody(ground.get());

    btVector3 inertia;
    chassisShape.calculateLocalInertia(kMass, inertia);
    // Bullet's suspension numbers are per kilogram of chassis; its spring has
    // no preload, so the rest length carries the static sag.
    const float sag = kMass * 9.81f / (4 * kSpring);
    btRaycastVehicle::btVehicleTuning tuning;
    // Dividing by the mass gives a stiffness of about 23.3 and a damping of 3; Bullet multiplies
    // the chassis mass back in.
    tuning.m_suspensionStiffness = kSpring / kMass;
    tuning.m_suspensionCompression = kDamper / kMass;
    tuning.m_suspensionDamping = kDamper / kMass;
    tuning.m_maxSuspensionTravelCm = kTravel * 100;
    tuning.m_frictionSlip = 1.0f;
    tuning.m_maxSuspensionForce = 100000.0f;
    // Same per-step decay as our drag.
    const float damping = 1.0f - std::pow(1.0f - kDrag * kStep, 1.0f / kStep);
    for (int i = 0; i < cars; ++i) {
      Vec3 p = CarStart(i, cars);
      // The body's centre starts at 0.45 + 0.35 = 0.8 m; the wheel points, set 0.35 m below it,
      // land at the same 0.45 m as ours.
      btTransform start(btQuaternion::getIdentity(), btVector3(p.x, p.y + kBoxCenterY, p.z));
      btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &chassisShape, inertia);
      info.m_startWorldTransform = start;
      auto body = std::make_unique<btRigidBody>(info);
      // Keeps Bullet from putting a slow chassis to sleep, which would make its steps cheaper than
      // the work being compared.
      body->setActivationState(DISABLE_DEACTIVATION);
      body->setDamping(damping, 0.0f);
      world.addRigidBody(body.get());
      auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster);
      // Axis numbers for right, up and forward: x, y and z.
      vehicle->setCoordinateSystem(0, 1, 2);
      for (int w = 0; w < 4; ++w) {
        Vec3 s = kWheelSpots[w];
        btWheelInfo& info = vehicle->addWheel(btVector3(s.x, -kBoxCenterY, s.z), btVector3(0, -1, 0),
                                              btVector3(-1, 0, 0), kTravel * (1 - kTarget) + sag, kRadius, tuning,
                                              w < 2);
        // At 1 the side force keeps its full lever arm, so cornering rolls the chassis without
        // Bullet's usual reduction.
        info.m_rollInfluence = 1.0f;
      }
      for (int w = 0; w < 2; ++w) vehicle->setSteeringValue(kSteerDeg * engine::kDeg2Rad, w);
      // Bullet wants a force at the contact where ours takes a torque: 600 / 0.35 is about 1714 N
      // per rear wheel.
      for (int w = 2; w < 4; ++w) vehicle->applyEngineForce(kTorque / kRadius, w);
      world.addAction(vehicle.get());
      chassis.push_back(std::move(body));
      vehicles.push_back(std::move(vehicle));
    }
  }
  // The vehicles and bodies are declared after the world and so are freed before it. They have to
  // leave the world first, or it would be left holding pointers to freed objects.
  ~BulletScene() {
    for (auto& v : vehicles) world.removeAction(v.get());
    for (auto& b : chassis) world.removeRigidBody(b.get());
    world.removeRigidBody(ground.get());
  }
  // With 0 substeps Bullet advances by exactly the time given, in one step, instead of saving it
  // up towards its own fixed step.
  void Step() { world.stepSimulation(kStep, 0); }
  float MeanSpeed() const {
    float s = 0;
    for (auto& b : chassis) s += b->getLinearVelocity().length();
    return s / chassis.size();
  }
};

// Works with any scene that is built from a car count and has Step and MeanSpeed. Building and
// warming up happen before the timed loop.
template <class Scene>
void RunCars(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  Scene scene(cars);
  for (int i = 0; i < kWarmupSteps; ++i) scene.Step();
  const long allocationsBefore = alloc_counter::Count();
  long steps = 0;
  for (auto _ : state) {
    scene.Step();
    ++steps;
  }
  const long allocations = alloc_counter::Count() - allocationsBefore;
  state.SetItemsProcessed(state.iterations() * cars);
  // Rate and invert together give seconds per car-step: 1000 steps of 4 cars in 0.02 s come to
  // 0.000005 s, which RatioReporter turns into 5000 ns.
  state.counters["ns/car-step"] =
      benchmark::Counter(static_cast<double>(state.iterations() * cars), benchmark::Counter::kIsRate |
                                                                              benchmark::Counter::kInvert);
  state.counters["allocs/step"] = steps ? static_cast<double>(allocations) / steps : 0.0;
  // Shows whether the two scenes drive at similar speeds, without which their step costs would be
  // hard to compare.
  state.counters["mean speed m/s"] = scene.MeanSpeed();
}

void BM_OurWheelColliders(benchmark::State& state) { RunCars<OurScene>(state); }
void BM_BulletRaycastVehicle(benchmark::State& state) { RunCars<BulletScene>(state); }

BENCHMARK(BM_OurWheelColliders)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycastVehicle)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);

// A seeded lap race of 16 cars, one lap, with the physics shortcuts (1) or without (0).
void BM_SeededRace(benchmark::State& state) {
  const bool shortcuts = state.range(0) != 0;
  engine::Log::Capture quiet;
  // Each iteration runs a complete race from fresh options, so its preparation is timed along with
  // the driving. The same seed gives both variants the same starting conditions.
  for (auto _ : state) {
    content::RaceOptions options;
    options.laps = 1;
    options.seed = 3;
    options.scratchStore = true;
    options.progressEvery = 0.0f;
    options.lap.level = 0;
    options.lap.aiCars = 15;
    // The switch belongs to the race's own physics world, so it is set from the hook that is
    // handed the runtime.
    options.onPrepared = [&](engine::Runtime& runtime) { runtime.Service<engine::PhysicsWorld>().SetShortcuts(shortcuts); };
    std::ostringstream progress;
    std::string error;
    if (!content::RunRace(options, progress, error)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_SeededRace)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each run's time per car-step for the ratio lines, and each race's time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: a colour reset at the end of the table would prefix the ratio lines.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  std::map<std::string, double> nsPerCarStep;
  std::map<std::string, double> msPerRace;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Averages and other aggregates over repetitions are left out, as are runs without
      // iterations.
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const std::string name = run.benchmark_name();
      // The full name may carry a suffix such as the minimum time. The search starts at 14, just
      // past the first slash, so the key is cut at the second one and becomes "BM_SeededRace/1",
      // which main looks up. The time is CPU time in the benchmark's unit, milliseconds.
      if (name.rfind("BM_SeededRace/", 0) == 0) msPerRace[name.substr(0, name.find('/', 14))] = run.GetAdjustedCPUTime();
      auto it = run.counters.find("ns/car-step");
      if (it != run.counters.end()) nsPerCarStep[run.benchmark_name()] = it->second.value * 1e9;
    }
  }
};

}  // namespace

// Runs the benchmarks through the reporter, then prints the comparisons from the figures it kept.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (int cars : {4, 64}) {
    std::string n = std::to_string(cars);
    auto ours = reporter.nsPerCarStep.find("BM_OurWheelColliders/" + n);
    auto bullet = reporter.nsPerCarStep.find("BM_BulletRaycastVehicle/" + n);
    // A filter on the command line can leave out either side; a ratio is printed only when both
    // were run.
    if (ours == reporter.nsPerCarStep.end() || bullet == reporter.nsPerCarStep.end()) continue;
    std::printf("car-step ratio ours/bullet %d cars: %.3f\n", cars, ours->second / bullet->second);
  }
  // 800 ms with the shortcuts against 1000 ms without is reported as 20 % saved; a negative figure
  // means the shortcuts cost time.
  auto with = reporter.msPerRace.find("BM_SeededRace/1"), without = reporter.msPerRace.find("BM_SeededRace/0");
  if (with != reporter.msPerRace.end() && without != reporter.msPerRace.end())
    std::printf("seeded 16-car race: %.0f ms with the physics shortcuts, %.0f ms without (they save %.0f %%)\n",
                with->second, without->second, 100.0 * (1.0 - with->second / without->second));
  return 0;
}

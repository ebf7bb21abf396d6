// Small worlds stepped twice, with the physics shortcuts and on the plain path
// (PhysicsWorld::SetShortcuts): every body's pose and motion after every step must
// be the same to the bit. Each world is made to reach the cases a shortcut decides
// by: a car's body scraping a road mesh, a road changed under a car, bodies of more
// parts than the shortcut takes, a turned mesh, a part reaching past the kept
// triangles, parts grazing static boxes turned every way, a box moved into the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "runtime_fixture.h"
#include "body_bits.h"
#include "test_car.h"

namespace {

using engine::BoxCollider;
using engine::PhysicsWorld;
using engine::Quat;
using engine::Runtime;
using engine::SceneObject;
using engine::Vec3;
using testing_support::BodyBits;
using testing_support::MakeTestCar;
using testing_support::TestCar;

constexpr float kStep = 0.02f;

// A road mesh of 30 x 100 cells of `cell` metres (2 m: x in [-30, 30], z in [-20, 180]),
// rolling by `wave` metres.
SceneObject& WavyRoad(Runtime& runtime, float wave, Vec3 position = {}, Quat rotation = Quat::Identity(),
                      float cell = 2.0f) {
  SceneObject& road = runtime.CreateObject("Road");
  road.GetTransform().SetPositionAndRotation(position, rotation);
  constexpr int kX = 30, kZ = 100;
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  for (int i = 0; i <= kX; ++i)
    for (int j = 0; j <= kZ; ++j) {
      const float x = cell * (i - kX / 2), z = cell * (j - kZ / 10);
      vertices.push_back({x, wave * std::sin(z * 0.45f) * std::cos(x * 0.3f), z});
    }
  for (int i = 0; i < kX; ++i)
    for (int j = 0; j < kZ; ++j) {
      const int a = i * (kZ + 1) + j, b = a + kZ + 1;
      indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
  road.AddComponent<engine::MeshCollider>().SetMesh(vertices, indices);
  return road;
}

// A car whose chassis rides `clearance` metres over flat ground, with `extraParts`
// more boxes along its roof (a body of 1 + extraParts parts).
TestCar LowCar(Runtime& runtime, float clearance, int extraParts = 0, Vec3 at = {0, TestCar::kRideHeight, 0}) {
  TestCar car = MakeTestCar(runtime, at);
  auto* chassis = car.root->GetComponent<BoxCollider>();
  chassis->SetCenter({0, 0.3f + clearance - TestCar::kRideHeight, 0});
  for (int i = 0; i < extraParts; ++i) {
    SceneObject& part = runtime.CreateObject("Part", &car.root->GetTransform());
    part.GetTransform().SetLocalPosition({0, 0.5f + clearance, -1.6f + 3.2f * i / std::max(1, extraParts - 1)});
    part.AddComponent<BoxCollider>().SetSize({1.2f, 0.3f, 0.5f});
  }
  return car;
}

SceneObject& StaticBox(Runtime& runtime, Vec3 position, Vec3 size, Quat rotation = Quat::Identity()) {
  SceneObject& o = runtime.CreateObject("Box");
  o.GetTransform().SetPositionAndRotation(position, rotation);
  o.AddComponent<BoxCollider>().SetSize(size);
  return o;
}

struct World {
  const char* what;
  int steps;
  // Builds the world; returns what to do before a given step (may be empty).
  std::function<std::function<void(int)>(Runtime&)> build;
};

struct Stepped {
  std::vector<uint64_t> bits;
  PhysicsWorld::ShortcutUses uses;
};

Stepped StepWorld(const World& w, bool shortcuts) {
  Runtime runtime;
  auto& physics = runtime.Service<PhysicsWorld>();
  physics.SetShortcuts(shortcuts);
  auto before = w.build(runtime);
  Stepped out;
  for (int i = 0; i < w.steps; ++i) {
    if (before) before(i);
    runtime.Frame(kStep);
    out.bits.push_back(BodyBits(physics));
  }
  out.uses = physics.Uses();
  return out;
}

TEST(PhysicsShortcuts, SmallWorldsStepAsOnThePlainPath) {
  const World worlds[] = {
      {"a low car driving over a rolling road mesh, scraping the crests", 400,
       [](Runtime& rt) -> std::function<void(int)> {
         WavyRoad(rt, 0.12f);
         TestCar car = LowCar(rt, 0.06f, 1);
         return [car](int step) {
           car.Drive(step < 250 ? 900.0f : 0.0f);
           car.Steer(step > 120 && step < 200 ? 12.0f : 0.0f);
           if (step == 250) car.Brake(3000.0f);
         };
       }},
      {"the road raised under a parked car, then lowered away", 200,
       [](Runtime& rt) -> std::function<void(int)> {
         SceneObject& road = WavyRoad(rt, 0.05f);
         LowCar(rt, 0.04f, 1);
         return [&road](int step) {
           if (step == 60) road.GetTransform().SetPosition({0, 0.03f, 0});
           if (step == 120) road.GetTransform().SetPosition({0, -0.3f, 0});
         };
       }},
      {"a body of five parts over the rolling road", 300,
       [](Runtime& rt) -> std::function<void(int)> {
         WavyRoad(rt, 0.12f);
         TestCar car = LowCar(rt, 0.06f, 4);
         return [car](int) { car.Drive(900.0f); };
       }},
      {"a turned road mesh", 300,
       [](Runtime& rt) -> std::function<void(int)> {
         WavyRoad(rt, 0.12f, {0.3f, 0, 0}, Quat::Euler(0, 4, 0));
         TestCar car = LowCar(rt, 0.06f, 1);
         return [car](int) { car.Drive(900.0f); };
       }},
      {"a low tail reaching just past the wheels' kept triangles, over humps", 400,
       [](Runtime& rt) -> std::function<void(int)> {
         WavyRoad(rt, 0.3f);
         TestCar car = LowCar(rt, 0.35f);
         SceneObject& tail = rt.CreateObject("Tail", &car.root->GetTransform());
         tail.GetTransform().SetLocalPosition({0, -0.12f, -3.3f});
         tail.AddComponent<BoxCollider>().SetSize({0.5f, 0.1f, 1.4f});
         return [car](int step) { car.Drive(step < 200 ? 1500.0f : -1500.0f); };
       }},
      {"a car over a road of more triangles near it than it keeps", 250,
       [](Runtime& rt) -> std::function<void(int)> {
         WavyRoad(rt, 0.04f, {}, Quat::Identity(), 0.4f);
         TestCar car = LowCar(rt, 0.1f, 1, {0, TestCar::kRideHeight, 2});
         return [car](int) { car.Drive(500.0f); };
       }},
      {"a car hovering just over the rolling road", 400,
       [](Runtime& rt) -> std::function<void(int)> {
         WavyRoad(rt, 0.1f);
         TestCar car = LowCar(rt, 0.16f, 1);
         return [car](int step) {
           car.Drive(800.0f);
           car.Steer(std::sin(step * 0.02f) * 6.0f);
         };
       }},
      {"a car grazing kerbs and a wall of boxes turned every way", 400,
       [](Runtime& rt) -> std::function<void(int)> {
         StaticBox(rt, {0, -0.5f, 80}, {60, 1, 220});
         for (int k = 0; k < 12; ++k) {
           const float z = 6.0f + 9.0f * k;
           StaticBox(rt, {1.05f + 0.04f * (k % 4), 0.05f, z}, {0.4f, 0.14f, 6.0f}, Quat::Euler(3.0f * (k % 3), 2.0f * k, 4.0f));
           StaticBox(rt, {-2.1f - 0.1f * (k % 3), 0.9f, z}, {0.5f, 1.8f, 7.0f}, Quat::Euler(-2, 1.5f * (k % 5), -3));
         }
         TestCar car = LowCar(rt, 0.12f, 1);
         return [car](int step) {
           car.Drive(700.0f);
           car.Steer(std::sin(step * 0.03f) * 4.0f);
         };
       }},
      {"a body of nine parts (its own tree of parts) past the wall", 300,
       [](Runtime& rt) -> std::function<void(int)> {
         StaticBox(rt, {0, -0.5f, 80}, {60, 1, 220});
         for (int k = 0; k < 10; ++k) StaticBox(rt, {-1.9f, 0.9f, 6.0f + 9.0f * k}, {0.5f, 1.8f, 7.0f}, Quat::Euler(0, 2.0f * k, 0));
         TestCar car = LowCar(rt, 0.12f, 8);
         return [car](int step) {
           car.Drive(700.0f);
           car.Steer(std::sin(step * 0.04f) * 5.0f);
         };
       }},
      {"a box moved into a car's way and a wall grown beside it", 250,
       [](Runtime& rt) -> std::function<void(int)> {
         StaticBox(rt, {0, -0.5f, 80}, {60, 1, 220});
         SceneObject& block = StaticBox(rt, {6, 0.4f, 20}, {1.5f, 0.8f, 1.0f});
         SceneObject& wall = StaticBox(rt, {-2.0f, 0.9f, 12}, {0.5f, 1.8f, 6.0f});
         TestCar car = LowCar(rt, 0.12f, 1);
         return [car, &block, &wall](int step) {
           car.Drive(600.0f);
           if (step == 40) block.GetTransform().SetPosition({0.3f, 0.4f, 20});
           if (step == 60) wall.GetComponent<BoxCollider>()->SetSize({1.9f, 1.8f, 8.0f});
         };
       }},
  };
  PhysicsWorld::ShortcutUses used;
  for (const World& w : worlds) {
    SCOPED_TRACE(w.what);
    const Stepped fast = StepWorld(w, true);
    const Stepped plain = StepWorld(w, false);
    ASSERT_EQ(fast.bits.size(), plain.bits.size());
    size_t first = 0;
    while (first < fast.bits.size() && fast.bits[first] == plain.bits[first]) ++first;
    EXPECT_EQ(first, fast.bits.size()) << "the bodies part at step " << first;
    used.keptLeaves += fast.uses.keptLeaves;
    used.pairsClear += fast.uses.pairsClear;
    used.keptStatics += fast.uses.keptStatics;
    used.staticsAsleep += fast.uses.staticsAsleep;
  }
  EXPECT_GT(used.keptLeaves, 0);
  EXPECT_GT(used.pairsClear, 0);
  EXPECT_GT(used.keptStatics, 0);
  EXPECT_GT(used.staticsAsleep, 0);
}

// The dynamics world's passes take every body to stay awake; a body that may sleep
// stops the game with a message instead of stepping on with stale boxes. (Death tests
// need a second process: not on the web.)
#if GTEST_HAS_DEATH_TEST
TEST(PhysicsShortcutsDeathTest, ABodyThatMaySleepIsRefused) {
  EXPECT_DEATH(
      {
        PhysicsWorld world;
        btBoxShape shape(btVector3(1, 1, 1));
        btRigidBody body(1.0f, nullptr, &shape, btVector3(1, 1, 1));
        world.BulletWorld().addRigidBody(&body);
      },
      "may sleep");
}
#endif

}  // namespace

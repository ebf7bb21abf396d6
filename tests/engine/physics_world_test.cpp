#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "runtime_fixture.h"

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::Collision;
using engine::Component;
using engine::ForceKind;
using engine::SceneObject;
using engine::PhysicsWorld;
using engine::Quat;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vec3;

// Records the physics events its object receives.
class EventLog : public Component {
 public:
  std::vector<std::string> triggers;  // names of the other colliders' objects
  int enters = 0;
  int stays = 0;
  std::vector<engine::ContactPoint> lastContacts;
  std::string lastOther;
  Rigidbody* lastOtherBody = nullptr;
  // Runs on every trigger enter (after recording).
  void (*onTrigger)(EventLog& self, Collider& other) = nullptr;

  void OnTriggerEnter(Collider& other) override {
    triggers.push_back(other.GetSceneObject().Name());
    if (onTrigger) onTrigger(*this, other);
  }
  void OnCollisionEnter(const Collision& c) override {
    ++enters;
    Note(c);
  }
  void OnCollisionStay(const Collision& c) override {
    ++stays;
    Note(c);
  }

 private:
  void Note(const Collision& c) {
    lastContacts.assign(c.contacts.begin(), c.contacts.end());
    lastOther = c.sceneObject->Name();
    lastOtherBody = c.rigidbody;
  }
};

class PhysicsWorldTest : public testing_support::RuntimeTest {
 protected:
  PhysicsWorld& World() { return runtime.Service<PhysicsWorld>(); }

  SceneObject& Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false,
                  engine::Transform* parent = nullptr) {
    SceneObject& o = Create(name, parent);
    if (parent)
      o.GetTransform().SetLocalPosition(pos);
    else
      o.GetTransform().SetPosition(pos);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    return o;
  }
  // A 1 m dynamic cube.
  SceneObject& Crate(const std::string& name, Vec3 pos, float mass = 10.0f) {
    SceneObject& o = Box(name, pos, Vec3::One());
    o.AddComponent<Rigidbody>().mass = mass;
    return o;
  }
  // Ground: a static slab whose top is at y = 0.
  SceneObject& Ground() { return Box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
};

TEST_F(PhysicsWorldTest, BoxFallsOntoStaticBoxAndRests) {
  Ground();
  SceneObject& crate = Crate("Crate", {0, 3, 0});
  auto* body = crate.GetComponent<Rigidbody>();
  RunFor(0.3f);
  EXPECT_LT(crate.GetTransform().Position().y, 2.7f) << "it falls";
  EXPECT_LT(body->Velocity().y, -1.0f);
  RunFor(3.0f);
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
  EXPECT_LT(body->Velocity().Length(), 0.02f);
  EXPECT_NEAR(body->Position().y, crate.GetTransform().Position().y, 1e-5f);
}

TEST_F(PhysicsWorldTest, TriggerEnterOncePerPairToBothSidesWithoutForce) {
  Ground();
  SceneObject& gate = Box("Gate", {0, 1, 0}, {4, 2, 4}, true);
  auto& gateLog = gate.AddComponent<EventLog>();
  SceneObject& crate = Crate("Crate", {0, 4, 0});
  auto& crateLog = crate.AddComponent<EventLog>();
  RunFor(3.0f);
  EXPECT_EQ(gateLog.triggers, std::vector<std::string>{"Crate"});
  EXPECT_EQ(crateLog.triggers, std::vector<std::string>{"Gate"});
  // It fell through the volume and rests on the ground inside it.
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
  EXPECT_EQ(crateLog.enters, 1) << "only the ground collides";
  EXPECT_EQ(crateLog.lastOther, "Ground");

  // Leaving and coming back is a new enter.
  crate.GetTransform().SetPosition({0, 8, 0});
  RunFor(0.2f);
  EXPECT_EQ(gateLog.triggers.size(), 1u);
  RunFor(2.5f);
  EXPECT_EQ(gateLog.triggers.size(), 2u);
  EXPECT_EQ(crateLog.triggers.size(), 2u);
}

TEST_F(PhysicsWorldTest, TriggerOnBodyChildReachesTheBodyObjectAndEachColliderCounts) {
  Ground();
  SceneObject& gate = Box("Gate", {0, 1, 0}, {6, 2, 6}, true);
  auto& gateLog = gate.AddComponent<EventLog>();
  // A body with two solid children and one trigger child ("Sensor").
  SceneObject& car = Create("Car");
  car.GetTransform().SetPosition({0, 5, 0});
  auto& carLog = car.AddComponent<EventLog>();
  car.AddComponent<Rigidbody>().mass = 100;
  Box("Left", {-1, 0, 0}, Vec3::One(), false, &car.GetTransform());
  Box("Right", {1, 0, 0}, Vec3::One(), false, &car.GetTransform());
  SceneObject& sensor = Box("Sensor", {0, 0, 3}, {1, 1, 1}, true, &car.GetTransform());
  auto& sensorLog = sensor.AddComponent<EventLog>();
  RunFor(3.0f);

  std::vector<std::string> atGate = gateLog.triggers;
  std::sort(atGate.begin(), atGate.end());
  EXPECT_EQ(atGate, (std::vector<std::string>{"Left", "Right", "Sensor"}));
  // The body's object hears every pair its colliders make with the gate.
  EXPECT_EQ(carLog.triggers, (std::vector<std::string>{"Gate", "Gate", "Gate"}));
  EXPECT_EQ(sensorLog.triggers, std::vector<std::string>{"Gate"});
  // The riding trigger neither holds the body up nor collides with its own body.
  EXPECT_NEAR(car.GetTransform().Position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsWorldTest, TurningATriggerSolidMakesItCarry) {
  SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {4, 1, 4}, true);
  SceneObject& crate = Crate("Crate", {0, 0.6f, 0});
  RunFor(0.5f);
  EXPECT_LT(crate.GetTransform().Position().y, 0.0f) << "a trigger holds nothing up";
  crate.GetTransform().SetPosition({0, 0.6f, 0});
  floor.GetComponent<BoxCollider>()->SetTrigger(false);
  RunFor(1.0f);
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsWorldTest, CollisionEnterOnceThenStayWithContacts) {
  SceneObject& ground = Ground();
  auto& groundLog = ground.AddComponent<EventLog>();
  SceneObject& crate = Crate("Crate", {0, 2, 0});
  auto& crateLog = crate.AddComponent<EventLog>();
  RunFor(2.0f);
  EXPECT_EQ(crateLog.enters, 1);
  EXPECT_EQ(groundLog.enters, 1);
  EXPECT_GT(crateLog.stays, 40) << "about one per step while resting";
  EXPECT_EQ(crateLog.stays, groundLog.stays);
  EXPECT_EQ(crateLog.lastOther, "Ground");
  EXPECT_EQ(crateLog.lastOtherBody, nullptr);
  EXPECT_EQ(groundLog.lastOtherBody, crate.GetComponent<Rigidbody>());
  ASSERT_FALSE(crateLog.lastContacts.empty());
  for (const auto& p : crateLog.lastContacts) {
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f) << "from the ground toward the crate";
    EXPECT_NEAR(p.point.y, 0.0f, 0.02f);
    EXPECT_LE(p.separation, 0.0f);
    EXPECT_EQ(p.thisCollider, crate.GetComponent<BoxCollider>());
    EXPECT_EQ(p.otherCollider, ground.GetComponent<BoxCollider>());
  }
  ASSERT_FALSE(groundLog.lastContacts.empty());
  EXPECT_NEAR(groundLog.lastContacts[0].normal.y, -1.0f, 1e-3f);

  // Lifted off and dropped again: one more enter, no stays while apart.
  crate.GetTransform().SetPosition({0, 6, 0});
  RunFor(0.3f);
  int stays = crateLog.stays;
  RunFor(0.3f);
  EXPECT_EQ(crateLog.stays, stays);
  RunFor(2.0f);
  EXPECT_EQ(crateLog.enters, 2);
}

TEST_F(PhysicsWorldTest, DisabledComponentsGetNoEvents) {
  Ground();
  SceneObject& crate = Crate("Crate", {0, 2, 0});
  auto& off = crate.AddComponent<EventLog>();
  auto& on = crate.AddComponent<EventLog>();
  off.SetEnabled(false);
  RunFor(1.5f);
  EXPECT_EQ(on.enters, 1);
  EXPECT_EQ(off.enters, 0);
  EXPECT_EQ(off.stays, 0);
}

TEST_F(PhysicsWorldTest, RaycastTable) {
  Ground().SetTag("Road");
  Box("Near", {0, 1, 5}, {2, 2, 2}).SetTag("Wall");
  Box("Far", {0, 1, 10}, {2, 2, 2});
  Box("Ghost", {0, 1, 2}, {2, 2, 1}, true);
  SceneObject& crate = Crate("Crate", {6, 0.5f, 0});
  crate.GetComponent<Rigidbody>()->useGravity = false;
  Frames(1);

  struct Case {
    const char* label;
    Vec3 origin, dir;
    float maxDistance;
    const char* hitName;  // null: no hit
    float distance;
    Vec3 normal;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"closest of two, trigger in front ignored", {0, 1, -2}, {0, 0, 1}, inf, "Near", 6.0f, {0, 0, -1}},
      {"direction need not be unit", {0, 1, -2}, {0, 0, 7}, inf, "Near", 6.0f, {0, 0, -1}},
      {"short of the wall", {0, 1, -2}, {0, 0, 1}, 5.9f, nullptr, 0, {}},
      {"just reaches it", {0, 1, -2}, {0, 0, 1}, 6.1f, "Near", 6.0f, {0, 0, -1}},
      {"down onto the road", {0, 3, -3}, {0, -1, 0}, inf, "Ground", 3.0f, {0, 1, 0}},
      {"from the side", {-5, 1, 5}, {1, 0, 0}, inf, "Near", 4.0f, {-1, 0, 0}},
      {"a rigid body", {6, 4, 0}, {0, -1, 0}, inf, "Crate", 3.0f, {0, 1, 0}},
      {"pointing away", {0, 1, -2}, {0, 0, -1}, inf, nullptr, 0, {}},
      {"no direction", {0, 1, -2}, {0, 0, 0}, inf, nullptr, 0, {}},
      {"inside a trigger only", {0, 1, 2}, {1, 0, 0}, 3.0f, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RaycastHit hit;
    bool got = World().Raycast(c.origin, c.dir, hit, c.maxDistance);
    EXPECT_EQ(World().Raycast(c.origin, c.dir, c.maxDistance), got);
    if (!c.hitName) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.GetSceneObject()->Name(), c.hitName);
    EXPECT_NEAR(hit.distance, c.distance, 0.01f);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
    Vec3 expected = c.origin + c.dir.Normalized() * c.distance;
    EXPECT_NEAR(engine::Distance(hit.point, expected), 0.0f, 0.01f);
    EXPECT_EQ(hit.rigidbody, hit.collider->GetRigidbody());
  }
  RaycastHit hit;
  ASSERT_TRUE(World().Raycast({6, 4, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, crate.GetComponent<Rigidbody>());
  ASSERT_TRUE(World().Raycast({0, 1, -2}, {0, 0, 1}, hit));
  EXPECT_TRUE(hit.GetSceneObject()->CompareTag("Wall"));
}

// Casts through a region keep the static colliders around their rays between casts:
// each must still see what a world ray test sees as statics come, go, move and change.
TEST_F(PhysicsWorldTest, RaycastThroughARegionSeesWhatTheWorldSeesAsStaticsChange) {
  Ground();
  SceneObject& wall = Box("Wall", {0, 1, 5}, {4, 2, 0.5f});
  Box("Back", {0, 1, 12}, {4, 2, 0.5f});
  Box("Far", {300, 1, 5}, {4, 2, 0.5f});
  SceneObject& crate = Crate("Crate", {0, 20, 3});
  crate.GetComponent<Rigidbody>()->useGravity = false;
  auto* box = wall.GetComponent<BoxCollider>();
  engine::RayRegion region;
  SceneObject* added = nullptr;
  struct Case {
    const char* change;
    std::function<void()> apply;
    Vec3 origin;
    const char* hitName;  // null: no hit
  };
  const Vec3 here{0, 1, -2}, there{300, 1, -2};
  const Case cases[] = {
      {"first cast gathers", [] {}, here, "Wall"},
      {"wall moved aside", [&] { wall.GetTransform().SetPosition({10, 1, 5}); }, here, "Back"},
      {"wall moved back", [&] { wall.GetTransform().SetPosition({0, 1, 5}); }, here, "Wall"},
      {"wall made narrow", [&] { box->SetSize({0.2f, 2, 0.5f}); box->SetCenter({1, 0, 0}); }, here, "Back"},
      {"wall made wide again", [&] { box->SetSize({4, 2, 0.5f}); box->SetCenter({}); }, here, "Wall"},
      {"wall made a trigger", [&] { box->SetTrigger(true); }, here, "Back"},
      {"wall solid again", [&] { box->SetTrigger(false); }, here, "Wall"},
      {"wall switched off", [&] { box->SetEnabled(false); }, here, "Back"},
      {"wall switched on", [&] { box->SetEnabled(true); }, here, "Wall"},
      {"a body in between", [&] { crate.GetTransform().SetPosition({0, 1, 3}); }, here, "Crate"},
      {"the body gone again", [&] { crate.GetTransform().SetPosition({0, 20, 3}); }, here, "Wall"},
      {"a box added in front", [&] { added = &Box("Added", {0, 1, 1}, {4, 2, 0.5f}); }, here, "Added"},
      {"the added box destroyed", [&] { runtime.Destroy(*added); }, here, "Wall"},
      {"a ray far from the region", [] {}, there, "Far"},
      {"and back", [] {}, here, "Wall"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    RunFor(0.04f);  // statics follow their colliders in the next physics step
    RaycastHit plain, through;
    const bool got = World().Raycast(c.origin, {0, 0, 1}, plain, 30.0f);
    ASSERT_EQ(World().Raycast(c.origin, {0, 0, 1}, through, 30.0f, region), got);
    if (!c.hitName) continue;
    ASSERT_TRUE(got);
    EXPECT_EQ(plain.GetSceneObject()->Name(), c.hitName);
    EXPECT_EQ(through.collider, plain.collider);
    EXPECT_EQ(through.rigidbody, plain.rigidbody);
    EXPECT_EQ(through.distance, plain.distance);  // the same hit, bit for bit
    EXPECT_EQ(through.point, plain.point);
    EXPECT_EQ(through.normal, plain.normal);
  }
}

// A region leaves out the narrow test of what a ray cannot reach (a mesh's
// triangles away from it, a body's boxes it passes by): a fan of rays over a
// bumpy, tilted mesh and past a turned crate, some just off the mesh's rim, must
// find exactly what the world's ray test finds, before and after the mesh changes.
TEST_F(PhysicsWorldTest, RaycastThroughARegionHitsMeshesAndBodiesAsTheWorldDoes) {
  constexpr int kCells = 5;
  constexpr float kCell = 2.0f;
  auto bumps = [](float lift) {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    for (int i = 0; i <= kCells; ++i)
      for (int j = 0; j <= kCells; ++j)
        vertices.push_back({i * kCell, lift + 0.3f * std::sin(i * 1.3f) + 0.2f * std::cos(j * 0.7f), j * kCell});
    for (int i = 0; i < kCells; ++i)
      for (int j = 0; j < kCells; ++j) {
        const int a = i * (kCells + 1) + j, b = a + kCells + 1;
        indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
      }
    return std::make_pair(vertices, indices);
  };
  SceneObject& ground = Create("Bumps");
  ground.GetTransform().SetPositionAndRotation({-4, 0, -3}, Quat::Euler(0, 25, 0));
  auto& mesh = ground.AddComponent<engine::MeshCollider>();
  auto [vertices, indices] = bumps(0.0f);
  mesh.SetMesh(vertices, indices);
  SceneObject& crate = Crate("Crate", {3, 2.4f, 0.5f});
  crate.GetTransform().SetRotation(Quat::Euler(20, 35, 10));
  crate.GetComponent<Rigidbody>()->isKinematic = true;
  engine::RayRegion region;
  struct Case {
    const char* change;
    std::function<void()> apply;
  };
  const Case cases[] = {
      {"as built", [] {}},
      {"mesh raised", [&] {
         auto [raised, same] = bumps(1.6f);
         mesh.SetMesh(raised, same);
       }},
      {"mesh moved", [&] { ground.GetTransform().SetPosition({-3, 0.4f, -4}); }},
      {"mesh turned", [&] { ground.GetTransform().SetRotation(Quat::Euler(-6, 60, 2)); }},
      // Square to the world axes, the rim rays' boxes miss the triangles' boxes unless grown.
      {"mesh set square", [&] { ground.GetTransform().SetRotation(Quat::Identity()); }},
      // Two meshes in one region: the second's triangles are kept after the first's.
      {"a second mesh over part of the first", [&] {
         SceneObject& over = Create("Over");
         over.GetTransform().SetPositionAndRotation({1.2f, 0.9f, 1.4f}, Quat::Euler(4, -40, 0));
         auto [overVertices, overIndices] = bumps(0.0f);
         over.AddComponent<engine::MeshCollider>().SetMesh(overVertices, overIndices);
       }},
  };
  const Vec3 directions[] = {{0, -1, 0}, {1, -0.8f, 0.3f}, {1, -0.3f, 0.2f}, {-0.5f, -0.6f, 1}, {0.7f, -0.05f, -0.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    RunFor(0.04f);
    std::vector<std::pair<Vec3, Vec3>> rays;  // origin, direction
    // Close together, as a camera's are, so that one region serves them all, some
    // ending above the mesh as it was first and in the mesh raised. First and last:
    // the region they made must see the next change.
    auto fan = [&] {
      for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
          for (Vec3 d : directions) rays.push_back({{a * 0.5f, 3.0f, b * 0.5f}, d * (3.5f / d.Length())});
    };
    fan();
    // Down the mesh's own up axis just outside its far rim, where Bullet still takes a
    // hit within its tolerance of the edge.
    const engine::Transform& t = ground.GetTransform();
    for (int j = 0; j < kCells; ++j)
      for (float off : {0.0f, 1e-5f, 1e-4f, 3e-4f, 1e-3f})
        rays.push_back({t.TransformPoint({kCells * kCell + off, 4, (j + 0.5f) * kCell}), t.TransformDirection({0, -6, 0})});
    fan();
    int hits = 0;
    for (const auto& [origin, ray] : rays) {
      RaycastHit plain, through;
      const bool got = World().Raycast(origin, ray, plain, ray.Length());
      ASSERT_EQ(World().Raycast(origin, ray, through, ray.Length(), region), got);
      if (!got) continue;
      ++hits;
      EXPECT_EQ(through.collider, plain.collider);
      EXPECT_EQ(through.distance, plain.distance);
      EXPECT_EQ(through.point, plain.point);
      EXPECT_EQ(through.normal, plain.normal);
    }
    EXPECT_GT(hits, 20);
    EXPECT_LT(hits, static_cast<int>(rays.size()) - 20);
  }
}

TEST_F(PhysicsWorldTest, StaticColliderMovedByCodeMoves) {
  SceneObject& wall = Box("Wall", {0, 1, 5}, {2, 2, 1});
  Frames(2);
  EXPECT_TRUE(World().Raycast({0, 1, 0}, {0, 0, 1}, 10));
  wall.GetTransform().SetPosition({10, 1, 5});
  Frames(2);
  EXPECT_FALSE(World().Raycast({0, 1, 0}, {0, 0, 1}, 10));
  RaycastHit hit;
  ASSERT_TRUE(World().Raycast({10, 1, 0}, {0, 0, 1}, hit, 10));
  EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
  // Turned and resized too.
  wall.GetTransform().SetRotation(Quat::Euler(0, 90, 0));
  wall.GetComponent<BoxCollider>()->SetSize({6, 2, 1});
  Frames(2);
  ASSERT_TRUE(World().Raycast({10, 1, 0}, {0, 0, 1}, hit, 10));
  EXPECT_NEAR(hit.distance, 2.0f, 0.01f) << "turned a quarter, its 6 m now run along z";
}

TEST_F(PhysicsWorldTest, StaticColliderFollowsItsParentsAndItsTriggerFlag) {
  // A wall on a post on a base: moving or turning any of them moves the wall.
  SceneObject& base = Create("Base");
  SceneObject& post = Create("Post", &base.GetTransform());
  SceneObject& wall = Box("Wall", {0, 1, 5}, {2, 2, 1}, false, &post.GetTransform());
  SceneObject& elsewhere = Create("Elsewhere");
  elsewhere.GetTransform().SetPosition({0, 0, 100});
  struct Case {
    const char* label;
    std::function<void()> change;
    Vec3 origin;     // a ray along +z from here
    float distance;  // to the wall's face, or -1: no hit within 20 m
  };
  const Case cases[] = {
      {"as built", [] {}, {0, 1, 0}, 4.5f},
      {"base moved", [&] { base.GetTransform().SetPosition({10, 0, 0}); }, {10, 1, 0}, 4.5f},
      {"post raised", [&] { post.GetTransform().SetLocalPosition({0, 5, 0}); }, {10, 6, 0}, 4.5f},
      {"nothing moved for a while", [&] { RunFor(0.5f); }, {10, 6, 0}, 4.5f},
      {"base turned about its origin", [&] { base.GetTransform().SetRotation(Quat::Euler(0, 180, 0)); },
       {10, 6, -10}, 4.5f},
      {"wall made a trigger", [&] { wall.GetComponent<BoxCollider>()->SetTrigger(true); }, {10, 6, -10}, -1.0f},
      {"and solid again", [&] { wall.GetComponent<BoxCollider>()->SetTrigger(false); }, {10, 6, -10}, 4.5f},
      {"post moved under another parent, keeping local values",
       [&] { post.GetTransform().SetParent(&elsewhere.GetTransform(), false); }, {0, 6, 100}, 4.5f},
      {"the new parent moved", [&] { elsewhere.GetTransform().SetPosition({0, 0, 200}); }, {0, 6, 200}, 4.5f},
      {"the old base moved, no longer carrying it", [&] { base.GetTransform().SetPosition({50, 0, 0}); },
       {0, 6, 200}, 4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.change();
    Frames(2);
    RaycastHit hit;
    bool got = World().Raycast(c.origin, {0, 0, 1}, hit, 20.0f);
    if (c.distance < 0.0f) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.GetSceneObject(), &wall);
    EXPECT_NEAR(hit.distance, c.distance, 0.01f);
  }
}

TEST_F(PhysicsWorldTest, MeshColliderWithoutAUsableMeshIsIgnoredWhereverItIs) {
  // One never given a mesh and one whose indices point past its vertices,
  // neither at the origin, one of them moving: nothing to hit, nothing breaks.
  SceneObject& empty = Create("Empty");
  empty.GetTransform().SetPosition({5, 0, 0});
  empty.AddComponent<engine::MeshCollider>();
  SceneObject& broken = Create("Broken");
  broken.GetTransform().SetPosition({-5, 0, 0});
  broken.AddComponent<engine::MeshCollider>().SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}}, {0, 1, 7});
  SceneObject& crate = Crate("Crate", {6, 2, 0});
  Frames(3);
  empty.GetTransform().SetPosition({6, 0, 0});
  RunFor(1.0f);
  EXPECT_FALSE(World().Raycast({5, 5, 0}, {0, -1, 0}, 10.0f));
  EXPECT_FALSE(World().Raycast({-5, 5, 0}, {0, -1, 0}, 10.0f));
  EXPECT_LT(crate.GetTransform().Position().y, -1.0f) << "nothing holds it up";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MeshCollider on \"Broken\": index out of range, mesh ignored"));
}

TEST_F(PhysicsWorldTest, MovingStaticColliderCarriesNothingButIsSeenByBodies) {
  SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
  SceneObject& crate = Crate("Crate", {0, 0.5f, 0});
  RunFor(1.0f);
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
  // Pull the floor away: the crate falls.
  floor.GetTransform().SetPosition({0, -0.5f, 100});
  RunFor(1.0f);
  EXPECT_LT(crate.GetTransform().Position().y, -2.0f);
}

TEST_F(PhysicsWorldTest, SettingTheTransformOfABodyTeleportsIt) {
  Ground();
  SceneObject& crate = Crate("Crate", {0, 0.5f, 0});
  auto* body = crate.GetComponent<Rigidbody>();
  RunFor(0.5f);
  crate.GetTransform().SetPositionAndRotation({20, 0.5f, -7}, Quat::Euler(0, 45, 0));
  runtime.Frame(0.02f);
  EXPECT_NEAR(crate.GetTransform().Position().x, 20.0f, 0.01f);
  EXPECT_NEAR(crate.GetTransform().Position().z, -7.0f, 0.01f);
  EXPECT_NEAR(body->Position().x, 20.0f, 0.01f);
  EXPECT_LT(engine::Angle(body->Rotation(), Quat::Euler(0, 45, 0)), 0.5f);
  RunFor(0.5f);
  EXPECT_NEAR(engine::Distance(crate.GetTransform().Position(), {20, 0.5f, -7}), 0.0f, 0.02f) << "and stays there";
  // MovePosition on a dynamic body does the same at the next step.
  body->MovePosition({-3, 0.5f, 0});
  Frames(2);
  EXPECT_NEAR(crate.GetTransform().Position().x, -3.0f, 0.01f);
}

// A body's compound follows its children's own transforms and those between them and
// the body, moved or reparented after the body was built.
TEST_F(PhysicsWorldTest, CompoundChildMovedOnItsBodyIsSeenAtTheNextStep) {
  SceneObject& root = Create("Body");
  root.GetTransform().SetPosition({0, 3, 0});
  auto& body = root.AddComponent<Rigidbody>();
  body.useGravity = false;
  SceneObject& arm = Create("Arm", &root.GetTransform());
  SceneObject& box = Box("Box", {2, 0, 0}, Vec3::One(), false, &arm.GetTransform());
  SceneObject& other = Create("Other", &root.GetTransform());
  other.GetTransform().SetLocalPosition({0, 0, 5});
  struct Case {
    const char* change;
    std::function<void()> apply;
    float x, z;  // where a ray straight down meets the box
  };
  const Case cases[] = {
      {"as built", [] {}, 2, 0},
      {"box moved on the arm", [&] { box.GetTransform().SetLocalPosition({4, 0, 0}); }, 4, 0},
      {"arm moved on the body", [&] { arm.GetTransform().SetLocalPosition({0, 0, -3}); }, 4, -3},
      {"arm turned", [&] { arm.GetTransform().SetLocalRotation(Quat::Euler(0, 90, 0)); }, 0, -7},
      {"box under another child of the body", [&] { box.GetTransform().SetParent(&other.GetTransform(), false); },
       4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    RunFor(0.04f);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({c.x, 6, c.z}, {0, -1, 0}, hit, 5.0f));
    EXPECT_EQ(hit.collider, box.GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, 3.5f, 0.01f);
  }
}

TEST_F(PhysicsWorldTest, CompoundBodyFromChildColliders) {
  Ground();
  SceneObject& root = Create("Dumbbell");
  root.GetTransform().SetPosition({0, 3, 0});
  auto& body = root.AddComponent<Rigidbody>();
  body.mass = 20;
  auto& log = root.AddComponent<EventLog>();
  SceneObject& left = Box("Left", {-2, 0, 0}, Vec3::One(), false, &root.GetTransform());
  SceneObject& right = Box("Right", {2, 0, 0}, {1, 1, 1}, false, &root.GetTransform());
  // A child with its own body is not part of the compound.
  SceneObject& loose = Box("Loose", {0, 0, 6}, Vec3::One(), false, &root.GetTransform());
  loose.AddComponent<Rigidbody>();
  RunFor(3.0f);

  EXPECT_EQ(left.GetComponent<BoxCollider>()->GetRigidbody(), &body);
  EXPECT_EQ(right.GetComponent<BoxCollider>()->GetRigidbody(), &body);
  EXPECT_EQ(loose.GetComponent<BoxCollider>()->GetRigidbody(), loose.GetComponent<Rigidbody>());
  EXPECT_NEAR(body.CenterOfMass().x, 0.0f, 1e-4f);
  // Rests level on both boxes; the gap between them hangs over nothing.
  EXPECT_NEAR(root.GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(left.GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(right.GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_FALSE(World().Raycast({0, 3, 0}, {0, -1, 0}, 2.9f)) << "nothing between the two boxes";
  RaycastHit hit;
  ASSERT_TRUE(World().Raycast({2, 3, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, right.GetComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidbody, &body);
  // Collisions of the children reach the body's object.
  EXPECT_GE(log.enters, 2);
  EXPECT_EQ(log.lastOther, "Ground");

  // An uneven pair moves the centre of mass toward the bigger box.
  right.GetComponent<BoxCollider>()->SetSize({2, 1, 1});
  Frames(2);
  EXPECT_GT(body.CenterOfMass().x, 0.5f);
  body.SetCenterOfMass({0, -0.25f, 0});
  Frames(2);
  EXPECT_NEAR(body.CenterOfMass().y, -0.25f, 1e-6f);
  EXPECT_NEAR(body.WorldCenterOfMass().y, root.GetTransform().Position().y - 0.25f, 0.01f);
}

// A body of two boxes drifting past static boxes, whose broadphase boxes meet well
// before the boxes do: contacts start when a part reaches the static box, whatever
// its angle and whichever part, and stop as soon as the body moves off again.
TEST_F(PhysicsWorldTest, BodyOfBoxesMeetsAndLeavesAStaticBoxItNearedForLong) {
  struct Case {
    const char* label;
    Vec3 position;
    Vec3 size;
    float yaw;
  };
  const Case cases[] = {
      {"wall square on", {5, 1, 0}, {1, 4, 10}, 0},
      {"wall at an angle", {5, 1, 0}, {1, 4, 10}, 40},
      {"kerb only the lower box reaches", {5, -0.4f, 0}, {1, 0.4f, 10}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SceneObject& wall = Box("Wall", c.position, c.size);
    wall.GetTransform().SetRotation(Quat::Euler(0, c.yaw, 0));
    const Vec3 normal = wall.GetTransform().Rotation() * Vec3{-1, 0, 0};  // the face toward the body
    SceneObject& root = Create("Body");
    auto& body = root.AddComponent<Rigidbody>();
    body.mass = 50;
    body.useGravity = false;
    auto& log = root.AddComponent<EventLog>();
    Box("Lower", {0, 0, 0}, {4, 0.5f, 2}, false, &root.GetTransform());
    Box("Upper", {0, 0.5f, 0}, {2, 0.5f, 1.6f}, false, &root.GetTransform());
    auto side = [&] { return engine::Dot(root.GetTransform().Position() - c.position, normal); };
    body.SetVelocity({2, 0, 0});
    RunFor(2.5f);
    EXPECT_GE(log.enters, 1);
    EXPECT_EQ(log.lastOther, "Wall");
    EXPECT_GT(side(), 0.5f * c.size.x) << "stopped on its side of the wall";

    // Pulled off slowly: the contact ends within a few steps, long before the boxes' boxes part.
    body.SetVelocity(normal * 0.5f);
    body.SetAngularVelocity(Vec3::Zero());
    Frames(5);
    const int stays = log.stays;
    Frames(5);
    EXPECT_EQ(log.stays, stays);
    for (SceneObject* o : runtime.ActiveScene().RootObjects()) runtime.Destroy(*o);
    Frames(1);
  }
}

TEST_F(PhysicsWorldTest, BodyOnAChildOfAMovingBodyKeepsItsOwnMotion) {
  SceneObject& carrier = Crate("Carrier", {0, 20, 0});
  auto* carrierBody = carrier.GetComponent<Rigidbody>();
  carrierBody->useGravity = false;
  carrierBody->SetVelocity({5, 0, 0});
  SceneObject& rider = Box("Rider", {0, 3, 0}, Vec3::One(), false, &carrier.GetTransform());
  auto& riderBody = rider.AddComponent<Rigidbody>();
  riderBody.useGravity = false;
  for (int i = 0; i < 50; ++i) runtime.Frame(0.02f);
  EXPECT_NEAR(carrier.GetTransform().Position().x, 5.0f, 0.05f);
  // The rider was never pushed: it stays put in the world, whatever its parent does.
  EXPECT_NEAR(rider.GetTransform().Position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(rider.GetTransform().Position().y, 23.0f, 1e-3f);
  EXPECT_NEAR(riderBody.Position().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, ForceModesChangeVelocityAsTheyShould) {
  struct Case {
    ForceKind mode;
    Vec3 push;
    float expectedDv;  // for a 4 kg body over one 0.02 s step
  };
  const Case cases[] = {
      {ForceKind::Force, {100, 0, 0}, 100 * 0.02f / 4},
      {ForceKind::Impulse, {100, 0, 0}, 100 / 4.0f},
      {ForceKind::VelocityChange, {3, 0, 0}, 3.0f},
      {ForceKind::Acceleration, {50, 0, 0}, 50 * 0.02f},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    SceneObject& o = Crate("Floating" + std::to_string(i), {10.0f * i, 50, 0}, 4.0f);
    auto* body = o.GetComponent<Rigidbody>();
    body->useGravity = false;
    body->angularDrag = 0;
    Frames(2);
    Vec3 v0 = body->Velocity();
    body->AddForce(c.push, c.mode);
    runtime.Frame(0.02f);
    EXPECT_NEAR(body->Velocity().x - v0.x, c.expectedDv, 1e-3f);
    // At a point off the centre the same push also spins it.
    body->AddForceAtPosition(c.push, body->WorldCenterOfMass() + Vec3{0, 1, 0}, c.mode);
    runtime.Frame(0.02f);
    EXPECT_LT(body->AngularVelocity().z, -1e-3f) << "pushing +x above the centre turns it about -z";
    ++i;
  }
}

TEST_F(PhysicsWorldTest, KinematicBodyFollowsItsTransformAndPushes) {
  Ground();
  SceneObject& pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 3});
  auto& kin = pusher.AddComponent<Rigidbody>();
  kin.isKinematic = true;
  SceneObject& crate = Crate("Crate", {0, 0.5f, 0}, 5.0f);
  RunFor(0.5f);
  for (int i = 0; i < 100; ++i) {
    kin.MovePosition({-3 + 0.04f * i, 0.5f, 0});
    runtime.Frame(0.02f);
  }
  EXPECT_NEAR(pusher.GetTransform().Position().x, -3 + 0.04f * 99, 0.01f);
  EXPECT_NEAR(pusher.GetTransform().Position().y, 0.5f, 1e-4f) << "no gravity on a kinematic body";
  EXPECT_GT(crate.GetTransform().Position().x, 0.8f) << "pushed along";
}

TEST_F(PhysicsWorldTest, DestroyingOrDisablingInsideEventsIsSafe) {
  Ground();
  SceneObject& gate = Box("Gate", {0, 1, 0}, {6, 2, 6}, true);
  auto& gateLog = gate.AddComponent<EventLog>();
  // On the first enter: disable the entering collider's object and destroy the gate.
  gateLog.onTrigger = [](EventLog& self, Collider& other) {
    other.GetSceneObject().SetActive(false);
    self.GetRuntime().Destroy(self.GetSceneObject());
  };
  SceneObject& a = Crate("A", {0, 3, 0});
  auto& aLog = a.AddComponent<EventLog>();
  SceneObject& b = Crate("B", {0, 9, 0});  // arrives after the gate is gone
  auto& bLog = b.AddComponent<EventLog>();
  RunFor(2.5f);
  EXPECT_FALSE(a.ActiveInHierarchy());
  EXPECT_TRUE(aLog.triggers.empty()) << "switched off before its side was told";
  EXPECT_TRUE(bLog.triggers.empty());
  EXPECT_EQ(World().BodyCount(), 1);
  // The gate is gone from Bullet too, and no pointer of it is left behind.
  EXPECT_EQ(World().StaticColliderCount(), 1);
  EXPECT_EQ(World().BulletWorld().getNumCollisionObjects(), 2);
  EXPECT_NEAR(b.GetTransform().Position().y, 0.5f, 0.02f);
  // Reactivating brings the body back where it was.
  a.SetActive(true);
  RunFor(1.0f);
  EXPECT_EQ(World().BodyCount(), 2);
  EXPECT_EQ(World().BulletWorld().getNumCollisionObjects(), 3);
}

TEST_F(PhysicsWorldTest, RemovedCompoundChildLeavesTheBody) {
  Ground();
  SceneObject& root = Create("Pair");
  root.GetTransform().SetPosition({0, 0.5f, 0});
  root.AddComponent<Rigidbody>();
  Box("Left", {-1, 0, 0}, Vec3::One(), false, &root.GetTransform());
  SceneObject& right = Box("Right", {1, 0, 0}, Vec3::One(), false, &root.GetTransform());
  RunFor(0.5f);
  EXPECT_TRUE(World().Raycast({1, 3, 0}, {0, -1, 0}, 2.2f));
  runtime.Destroy(right);
  Frames(2);
  EXPECT_FALSE(World().Raycast({1, 3, 0}, {0, -1, 0}, 2.2f));
  EXPECT_TRUE(World().Raycast({-1, 3, 0}, {0, -1, 0}, 2.2f));
}

}  // namespace

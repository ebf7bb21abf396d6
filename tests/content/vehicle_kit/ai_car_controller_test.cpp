// The AI car controller on flat ground: its sensor, when it drives, how it
// follows and wraps the route, backs out when stuck and keeps off cars ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/physics/collision.h"
#include "game/race/car_laps.h"
#include "kit_test_support.h"
#include "engine/core/random.h"
#include "vehicle_kit/wheel_effects.h"
#include "vehicle_kit/ai_waypoint_container.h"

namespace {

using engine::Vec3;
using vehicle_kit::AICarController;
using vehicle_kit::CarController;

// Counts contacts with other cars.
class CarContacts : public engine::Component {
 public:
  int count = 0;
  void OnCollisionEnter(const engine::Collision& c) override {
    if (c.rigidbody) ++count;
  }
};

class AICarTest : public kit_test::KitCarTest {
 protected:
  vehicle_kit::AIWaypointContainer* route = nullptr;

  // A route through the given points (x, z) in driving order.
  void MakeRoute(std::initializer_list<engine::Vec2> points) {
    engine::SceneObject& obj = Create("Route");
    route = &obj.AddComponent<vehicle_kit::AIWaypointContainer>();
    int i = 0;
    for (engine::Vec2 p : points) {
      engine::SceneObject& w = Create("Waypoint " + std::to_string(i++), &obj.GetTransform());
      w.GetTransform().SetPosition({p.x, 0.0f, p.y});
      route->waypoints.emplace_back(&w.GetTransform());
    }
  }
  // A 120 x 80 m rectangle with rounded-off corners, driven clockwise from the origin.
  void MakeLoop() {
    MakeRoute({{0, 20}, {0, 60}, {10, 75}, {30, 80}, {90, 80}, {110, 75}, {120, 60}, {120, 0}, {110, -15},
               {90, -20}, {30, -20}, {10, -15}, {0, 0}});
  }

  CarController& AICar(Vec3 position = {0, 0.05f, 0}, bool enabled = true, bool controlled = true) {
    engine::Runtime::BuildScope scope(runtime);
    content::KitCarSetup setup;
    setup.aiEnabled = enabled;
    setup.playerControlled = controlled;
    CarController& car = MakeCar(setup, position, "AI Car");
    auto* ai = car.GetSceneObject().GetComponent<AICarController>();
    ai->waypointsContainer = route;
    return car;
  }
  // Distance from p to the route's polyline, in the ground plane.
  float RouteDistance(Vec3 p) const {
    float best = 1e9f;
    const size_t n = route->waypoints.size();
    for (size_t i = 0; i < n; ++i) {
      Vec3 a = route->waypoints[i]->Position(), b = route->waypoints[(i + 1) % n]->Position();
      Vec3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
      float t = engine::Clamp01(engine::Dot(ap, ab) / ab.SqrLength());
      best = std::min(best, (ap - ab * t).Length());
    }
    return best;
  }
  static AICarController& AI(CarController& car) { return *car.GetSceneObject().GetComponent<AICarController>(); }
};

TEST_F(AICarTest, MakesATriggerSensorTaggedDetectorInFrontOfTheCar) {
  CarController& car = AICar();
  AICarController& ai = AI(car);
  engine::SceneObject* sensor = ai.Sensor();
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(sensor->Tag(), "Detector");
  EXPECT_EQ(sensor->GetTransform().Parent(), &car.GetTransform());
  auto* box = sensor->GetComponent<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsTrigger());
  // Wholly ahead of the chassis, so it never overlaps the car it belongs to.
  auto* chassis = car.GetSceneObject().GetComponent<engine::BoxCollider>();
  float sensorRear = sensor->GetTransform().LocalPosition().z + box->Center().z - 0.5f * box->Size().z;
  EXPECT_GT(sensorRear, chassis->Center().z + 0.5f * chassis->Size().z);
  // The player's car has one too (its AI is merely disabled).
  CarController& player = AICar({20, 0.05f, 0}, /*enabled=*/false);
  ASSERT_NE(AI(player).Sensor(), nullptr);
  EXPECT_EQ(AI(player).Sensor()->Tag(), "Detector");
}

TEST_F(AICarTest, DrivesOnlyWhileEnabledAndAllowedToDrive) {
  MakeRoute({{0, 40}, {0, 200}, {0, 400}});
  struct Case {
    bool enabled, controlled, drives;
  };
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", controlled " << c.controlled);
    CarController& car = AICar({x, 0.05f, 0}, c.enabled, c.controlled);
    x += 8.0f;
    Seconds(3.0f);
    float travelled = car.GetTransform().Position().z;
    if (c.drives) EXPECT_GT(travelled, 15.0f);
    else EXPECT_LT(std::fabs(travelled), 0.2f);
    car.GetSceneObject().SetActive(false);
  }
}

// The route is looked at once per step for all its cars: a waypoint destroyed, or the
// list changed, between steps still stops a car that is driving it.
TEST_F(AICarTest, StopsWhenItsRouteLosesAWaypoint) {
  struct Case {
    const char* change;
    std::function<void()> apply;
  };
  const Case cases[] = {
      {"a waypoint destroyed", [this] { runtime.Destroy(route->waypoints[2]->GetSceneObject()); }},
      {"a waypoint unset", [this] { route->waypoints[1] = nullptr; }},
      {"the list cut to one", [this] { route->waypoints.resize(1); }},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    MakeRoute({{x, 40}, {x, 200}, {x, 400}});
    CarController& car = AICar({x, 0.05f, 0});
    x += 8.0f;
    Seconds(1.0f);
    ASSERT_TRUE(route->Usable());
    ASSERT_GT(car.throttleInput, 0.0f);
    c.apply();
    Steps(2);
    EXPECT_FALSE(route->Usable());
    EXPECT_EQ(car.throttleInput, 0.0f);
    EXPECT_EQ(car.brakeInput, 1.0f);
    car.GetSceneObject().SetActive(false);
  }
}

// Corners are worked out once per waypoint for all cars: a route changed by code is
// planned from its new shape at the next step.
TEST_F(AICarTest, PlansCornerSpeedFromTheRouteAsItIsNow) {
  MakeLoop();
  CarController& car = AICar();
  AICarController& ai = AI(car);
  Steps(180);
  const float cornering = ai.TargetSpeed();  // slowing for the first bend, past (0, 60)
  ASSERT_LT(cornering, car.maxSpeed / 3.6f - 1.0f);
  route->waypoints[2]->SetPosition({0, 0, 100});  // the bend straightened out
  route->waypoints[3]->SetPosition({0, 0, 140});
  Steps(1);
  EXPECT_GT(ai.TargetSpeed(), cornering + 1.0f);
}

// The route's positions are read again only for waypoints whose pose may have changed:
// a bend straightened by other means than moving the waypoint itself is planned from too.
TEST_F(AICarTest, PlansFromTheRouteWhateverStraightenedIt) {
  struct Case {
    const char* change;
    std::function<void(engine::Transform& bend)> apply;  // bend: the parent of waypoints 2 and 3
  };
  const Case cases[] = {
      {"their parent squashed onto the straight", [](engine::Transform& bend) { bend.SetLocalScale({0.01f, 1, 1}); }},
      {"swapped for waypoints on the straight",
       [this](engine::Transform&) {
         for (int i : {2, 3}) {
           engine::SceneObject& w = Create("Straight " + std::to_string(i));
           w.GetTransform().SetPosition({0, 0, 60.0f + 40.0f * static_cast<float>(i - 1)});
           route->waypoints[static_cast<size_t>(i)] = &w.GetTransform();
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    MakeLoop();
    engine::SceneObject& bend = Create("Bend", &route->GetTransform());
    for (int i : {2, 3}) route->waypoints[static_cast<size_t>(i)]->SetParent(&bend.GetTransform());
    CarController& car = AICar();
    AICarController& ai = AI(car);
    Steps(180);
    const float cornering = ai.TargetSpeed();
    ASSERT_LT(cornering, car.maxSpeed / 3.6f - 1.0f);
    c.apply(bend.GetTransform());
    Steps(1);
    EXPECT_GT(ai.TargetSpeed(), cornering + 1.0f);
    car.GetSceneObject().SetActive(false);
    route->GetSceneObject().SetActive(false);
  }
}

TEST_F(AICarTest, FollowsTheRouteInOrderAndWrapsAround) {
  MakeLoop();
  CarController& car = AICar();
  AICarController& ai = AI(car);
  const int n = static_cast<int>(route->waypoints.size());
  std::vector<int> visited{ai.currentWaypoint};
  float farthest = 0.0f;
  for (int i = 0; i < 2500 && visited.size() < static_cast<size_t>(n + 3); ++i) {
    Steps(1);
    if (ai.currentWaypoint != visited.back()) visited.push_back(ai.currentWaypoint);
    farthest = std::max(farthest, RouteDistance(car.GetTransform().Position()));
  }
  ASSERT_GE(visited.size(), static_cast<size_t>(n + 3));
  for (size_t i = 1; i < visited.size(); ++i) EXPECT_EQ(visited[i], (visited[i - 1] + 1) % n) << "at " << i;
  EXPECT_LT(farthest, 4.0f);  // a 12 m road leaves 5 m either side
}

TEST_F(AICarTest, BacksOutAfterBeingStuckAgainstAWall) {
  struct Case {
    const char* name;
    float wallZ;  // a 30 m wall across the car's way
    std::initializer_list<engine::Vec2> route;
    bool fullLock;  // pinned with the steering at full lock
  };
  const Case cases[] = {
      {"wall across the route", 15.0f, {{0, 40}, {0, 200}, {0, 400}}, false},
      {"route behind, wall just ahead", 3.5f, {{0, -30}, {0, -200}, {0, -400}}, true},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRoute(c.route);
    for (auto& w : route->waypoints) w->Translate({x, 0, 0});
    engine::SceneObject& wall = Create("Wall");
    wall.SetTag("Wall");
    wall.GetTransform().SetPosition({x, 1, c.wallZ + 0.5f});
    wall.AddComponent<engine::BoxCollider>().SetSize({30, 2, 1});
    CarController& car = AICar({x, 0.05f, 0});
    AICarController& ai = AI(car);
    x += 100.0f;
    float lastMoving = 0.0f, firstReverse = -1.0f, steerWhenStuck = 0.0f;
    for (int i = 0; i < 500 && firstReverse < 0.0f; ++i) {
      Steps(1);
      float now = runtime.GetTime().time;
      if (ai.Reversing()) firstReverse = now;
      else if (std::fabs(car.ForwardSpeed()) >= 1.0f) lastMoving = now;
      else steerWhenStuck = car.steerInput;
    }
    ASSERT_GT(lastMoving, 0.0f) << "never got going";
    ASSERT_GT(firstReverse, 0.0f) << "never backed up";
    EXPECT_GE(firstReverse - lastMoving, 1.5f);  // not before it was stuck for a while
    EXPECT_LT(firstReverse - lastMoving, 2.5f);
    if (c.fullLock) {
      EXPECT_EQ(std::fabs(steerWhenStuck), 1.0f);
    }
    float atWall = car.GetTransform().Position().z;
    Seconds(ai.reverseTime);
    EXPECT_LT(car.GetTransform().Position().z, atWall - 0.5f);  // backed away from the wall
    car.GetSceneObject().SetActive(false);
    route->GetSceneObject().SetActive(false);
  }
}

TEST_F(AICarTest, SlowsForAndSteersAroundACarInItsSensor) {
  MakeRoute({{0, 100}, {0, 400}, {60, 400}, {60, -200}, {0, -200}});  // the car starts mid-straight
  content::KitCarSetup parked;  // not allowed to drive: it just sits there
  CarController& obstacle = MakeCar(parked, {0, 0.05f, 45.0f}, "Parked");
  CarController& car = AICar();
  AICarController& ai = AI(car);
  auto& contacts = car.GetSceneObject().AddComponent<CarContacts>();
  bool tracked = false, slowed = false;
  float freeTarget = -1.0f;
  float maxOffset = 0.0f;
  for (int i = 0; i < 600 && car.GetTransform().Position().z < obstacle.GetTransform().Position().z + 20.0f; ++i) {
    Steps(1);
    if (freeTarget < 0.0f) freeTarget = ai.TargetSpeed();  // nothing in the way yet
    if (ai.TrackedCars() > 0) {
      tracked = true;
      slowed = slowed || ai.TargetSpeed() < 0.5f * freeTarget;
    }
    maxOffset = std::max(maxOffset, std::fabs(car.GetTransform().Position().x));
  }
  EXPECT_NEAR(freeTarget, car.maxSpeed / 3.6f, 0.01f);
  EXPECT_TRUE(tracked);
  EXPECT_TRUE(slowed);
  EXPECT_GT(car.GetTransform().Position().z, obstacle.GetTransform().Position().z);  // got past
  EXPECT_GT(maxOffset, 1.5f);
  EXPECT_EQ(contacts.count, 0);
}

// A car put back on the route after going wide past a waypoint its lap counter never
// saw is put back before that waypoint, so the lap still counts; otherwise where it got to.
TEST_F(AICarTest, IsPutBackBeforeTheWaypointItsLapCounterStillWaitsFor) {
  struct Case {
    const char* name;
    int heading;        // the driver's waypoint when it is put back
    int counted;        // the last checkpoint its lap counter took
    int expected;       // the waypoint it heads for afterwards
  };
  const Case cases[] = {
      {"went wide past one", 5, 3, 4},
      {"went wide past two", 6, 3, 4},
      {"counter up to date", 4, 3, 4},
      {"counter on the last checkpoint, driver past the line", 1, 12, 0},
  };
  MakeLoop();
  const int n = static_cast<int>(route->waypoints.size());
  float y = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarController& car = AICar({200.0f, 0.05f, 300.0f + y});  // far off the road
    y += 20.0f;
    auto& laps = car.GetSceneObject().AddComponent<game::CarLaps>();
    Steps(1);
    laps.currentWaypoint = c.counted;
    laps.isLastWaypoint = c.counted == n - 1;
    AICarController& ai = AI(car);
    ai.currentWaypoint = c.heading;
    ai.PlaceOnRoute(car);
    EXPECT_EQ(ai.currentWaypoint, c.expected);
    // On the leg into that waypoint, short of it: driving on crosses its checkpoint.
    Vec3 a = route->waypoints[(c.expected + n - 1) % n]->Position(), b = route->waypoints[c.expected]->Position();
    Vec3 p = car.GetTransform().Position();
    Vec3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
    const float along = engine::Dot(ap, ab) / ab.Length();
    if (c.heading != c.expected) {
      EXPECT_LE(along, ab.Length() - 4.9f);
    }
    EXPECT_GE(along, -0.1f);
    EXPECT_LT((ap - ab * (along / ab.Length())).Length(), 4.0f);  // on the road, not where it was
    car.GetSceneObject().SetActive(false);
  }
}

// A car is put back where it fits: not onto a car standing there (two cars stacked in
// one place fly apart or lock together) and not into a wall running close to the route.
TEST_F(AICarTest, IsPutBackClearOfOtherCarsAndWalls) {
  struct Wall {
    Vec3 centre, size;
  };
  struct Case {
    const char* name;
    std::vector<Vec3> parked;  // other cars, at rest
    std::vector<Wall> walls;
  };
  // Heading for the waypoint at z = 80 from z = 60: the spot is on the route near there.
  const Case cases[] = {
      {"cars on the route and both sides of it", {{0, 0.05f, 60}, {4, 0.05f, 60}, {-4, 0.05f, 60}}, {}},
      {"a wall across the route and cars beside it", {{4, 0.05f, 60}, {-4, 0.05f, 60}}, {{{0, 1, 60}, {3, 2, 1}}}},
      {"a wall along the route, close to it", {}, {{{1.2f, 1, 60}, {0.5f, 2, 14}}}},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRoute({{x, 0}, {x, 40}, {x, 80}, {x, 120}, {x, 160}});
    std::vector<engine::SceneObject*> made;
    for (Vec3 p : c.parked) {
      CarController& other = AICar(p + Vec3{x, 0, 0}, /*enabled=*/false, /*controlled=*/false);
      made.push_back(&other.GetSceneObject());
    }
    for (const Wall& w : c.walls) {
      engine::SceneObject& wall = Create("Wall");
      wall.SetTag("Wall");
      wall.GetTransform().SetPosition(w.centre + Vec3{x, 0, 0});
      wall.AddComponent<engine::BoxCollider>().SetSize(w.size);
      made.push_back(&wall);
    }
    CarController& car = AICar({x + 30.0f, 0.05f, 62.0f});  // off the road, got nowhere
    made.push_back(&car.GetSceneObject());
    made.push_back(&route->GetSceneObject());
    Steps(1);
    AICarController& ai = AI(car);
    ai.currentWaypoint = 2;
    ai.PlaceOnRoute(car);
    Steps(1);
    const Vec3 p = car.GetTransform().Position();
    EXPECT_LT(std::fabs(p.x - x), 4.01f) << "on the road";
    EXPECT_LT(p.z, 62.1f) << "not ahead of where it got";
    EXPECT_GT(p.z, 20.0f) << "not far back";
    for (Vec3 q : c.parked) EXPECT_GE(engine::Distance(Flat(p), Flat(q + Vec3{x, 0, 0})), 5.0f);
    for (const Wall& w : c.walls) {
      // Clear of the wall's box by more than half a car's width.
      const Vec3 centre = w.centre + Vec3{x, 0, 0};
      const float dx = std::max(0.0f, std::fabs(p.x - centre.x) - 0.5f * w.size.x);
      const float dz = std::max(0.0f, std::fabs(p.z - centre.z) - 0.5f * w.size.z);
      EXPECT_GT(std::hypot(dx, dz), 1.2f);
    }
    for (engine::SceneObject* o : made) o->SetActive(false);
    x += 100.0f;
  }
}

// What the drift scorer and the player see of a driver's style on a loop of square
// corners: a drift driver slides them on the handbrake and the throttle (the car's drift
// source reports it, the tyres smoke) and keeps on the road; a grip driver does not.
TEST_F(AICarTest, ADriftDriverSlidesTheTightCornersAndAGripDriverDoesNot) {
  struct Case {
    vehicle_kit::DriveStyle style;
    const char* name;
  };
  const Case cases[] = {{vehicle_kit::DriveStyle::Drift, "drift"}, {vehicle_kit::DriveStyle::Grip, "grip"}};
  float slid[2] = {}, smoke[2] = {};
  float x = 0.0f;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(cases[k].name);
    MakeRoute({{x, 20}, {x, 60}, {x + 10, 75}, {x + 30, 80}, {x + 90, 80}, {x + 110, 75}, {x + 120, 60},
               {x + 120, 0}, {x + 110, -15}, {x + 90, -20}, {x + 30, -20}, {x + 10, -15}, {x, 0}});
    CarController& car = AICar({x, 0.05f, 0});
    AI(car).style = cases[k].style;
    int waypoints = 0, last = AI(car).currentWaypoint;
    float farthest = 0.0f;
    for (int i = 0; i < static_cast<int>(60.0f / kStep); ++i) {
      Steps(1);
      if (car.driftingNow) slid[k] += kStep;
      if (AI(car).currentWaypoint != last) ++waypoints, last = AI(car).currentWaypoint;
      farthest = std::max(farthest, RouteDistance(car.GetTransform().Position()));
    }
    for (auto* fx : car.GetSceneObject().GetComponentsInChildren<vehicle_kit::WheelEffects>())
      smoke[k] += static_cast<float>(fx->EmittedCount());
    EXPECT_GE(waypoints, 26) << "two laps of the loop at least";
    // A slide runs wider than the grip line: on this open 12 m road (no walls to lean on)
    // up to a few metres past its edge, and back.
    EXPECT_LT(farthest, cases[k].style == vehicle_kit::DriveStyle::Drift ? 10.0f : 6.0f) << "back on the road";
    car.GetSceneObject().SetActive(false);
    route->GetSceneObject().SetActive(false);
    x += 300.0f;
  }
  EXPECT_GT(slid[0], 3.0f) << "seconds the drift driver's slides count for the scorer";
  EXPECT_LT(slid[1], 0.2f * slid[0]);
  EXPECT_GT(smoke[0], 5.0f * std::max(1.0f, smoke[1]));
}

// Lap times vary as a person's do, by the pace the driver draws from the race seed each
// lap: the same seed laps the same way, another seed otherwise.
TEST_F(AICarTest, LapTimesVaryLapToLapByTheDriversDrawnPace) {
  auto laps = [this](uint64_t seed, float x) {
    MakeRoute({{x, 20}, {x, 60}, {x + 10, 75}, {x + 30, 80}, {x + 90, 80}, {x + 110, 75}, {x + 120, 60},
               {x + 120, 0}, {x + 110, -15}, {x + 90, -20}, {x + 30, -20}, {x + 10, -15}, {x, 0}});
    CarController& car = AICar({x, 0.05f, 0});
    engine::Random random(seed);
    AI(car).DrawDriver(random, 0.6f);
    AI(car).style = vehicle_kit::DriveStyle::Grip;  // one thing varying at a time
    std::vector<float> times;
    float start = -1.0f;
    int last = AI(car).currentWaypoint;
    for (int i = 0; i < static_cast<int>(200.0f / kStep) && times.size() < 6; ++i) {
      Steps(1);
      const int now = AI(car).currentWaypoint;
      if (now == 1 && last != 1) {
        const float t = runtime.GetTime().time;
        if (start >= 0.0f) times.push_back(t - start);
        start = t;
      }
      last = now;
    }
    car.GetSceneObject().SetActive(false);
    route->GetSceneObject().SetActive(false);
    return times;
  };
  const auto a = laps(11, 0.0f), b = laps(11, 400.0f), c = laps(12, 800.0f);
  ASSERT_EQ(a.size(), 6u);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-3f) << "the same seed, the same laps: lap " << i;
  EXPECT_NE(a, c);
  float mean = 0.0f;
  for (float t : a) mean += t / static_cast<float>(a.size());
  float var = 0.0f;
  for (float t : a) var += (t - mean) * (t - mean) / static_cast<float>(a.size());
  const float spread = std::sqrt(var) / mean;
  EXPECT_GT(spread, 0.002f) << "laps repeat like a machine's";
  EXPECT_LT(spread, 0.02f);
}

}  // namespace

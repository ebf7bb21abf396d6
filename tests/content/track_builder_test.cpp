// The track builder: tags, a closed road between walls, waypoints in driving
// order and a starting grid that meets the start line first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/tracks/track_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "runtime_fixture.h"
#include "vehicle_kit/ai_waypoint_container.h"

namespace {

using engine::Vec2;
using engine::Vec3;

class TrackBuilderTest : public testing_support::RuntimeTest {
 protected:
  content::TrackSetup LoopSetup() {
    const Vec2 corners[] = {{0, -50}, {0, 80}, {60, 110}, {100, 40}, {60, -60}};
    content::TrackSetup setup;
    setup.centreline = content::RoundedPolygon(corners, 18.0f, 1.0f);
    setup.gridSlots = 6;
    return setup;
  }
  const engine::SceneObject* HitObject(Vec3 from, Vec3 dir, float maxDistance = 50.0f) {
    engine::RaycastHit hit;
    if (!runtime.Service<engine::PhysicsWorld>().Raycast(from, dir, hit, maxDistance)) return nullptr;
    return hit.GetSceneObject();
  }
  // Arc length from a to b going forward around the loop.
  static float Ahead(float a, float b, float length) {
    float d = std::fmod(b - a, length);
    return d < 0.0f ? d + length : d;
  }
};

TEST_F(TrackBuilderTest, RoundedPolygonRoundsEveryCornerOfAClosedLoop) {
  const Vec2 square[] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  std::vector<Vec3> loop = content::RoundedPolygon(square, 20.0f, 1.0f);
  ASSERT_GT(loop.size(), 100u);
  float length = 0.0f;
  for (size_t i = 0; i < loop.size(); ++i) {
    length += engine::Distance(loop[i], loop[(i + 1) % loop.size()]);
    // Every point keeps off the sharp corners by the fillet.
    for (Vec2 c : square) EXPECT_GT(std::hypot(loop[i].x - c.x, loop[i].z - c.y), 8.0f);
  }
  // Four straights of 60 m and a full circle of radius 20.
  EXPECT_NEAR(length, 4 * 60.0f + 2 * engine::kPi * 20.0f, 0.5f);
  EXPECT_TRUE(content::RoundedPolygon(std::span<const Vec2>(square, 2), 20.0f).empty());
}

TEST_F(TrackBuilderTest, BuildsTaggedRoadWallsAndUntaggedGround) {
  content::TrackSetup setup = LoopSetup();
  content::TrackBuild t = content::BuildTrack(setup);
  ASSERT_TRUE(t.road && t.walls && t.ground && t.waypointsObject);
  EXPECT_EQ(t.road->Tag(), "Road");
  EXPECT_NE(t.ground->Tag(), "Road");
  ASSERT_NE(t.road->GetComponent<engine::MeshCollider>(), nullptr);
  int walls = 0;
  for (engine::Transform* w : t.walls->GetTransform().Children()) {
    EXPECT_EQ(w->GetSceneObject().Tag(), "Wall");
    EXPECT_NE(w->GetSceneObject().GetComponent<engine::BoxCollider>(), nullptr);
    ++walls;
  }
  EXPECT_GT(walls, 10);
  Frames(1);  // the physics world picks the colliders up

  // All the way round: road under the centreline and both edges, walls just
  // beyond them, ground (not road) beyond the walls.
  for (float s = 0.0f; s < t.length; s += 7.0f) {
    SCOPED_TRACE(testing::Message() << "at " << s << " m");
    Vec3 p = t.PointAt(s), dir = t.DirectionAt(s);
    Vec3 right{dir.z, 0.0f, -dir.x};
    for (float side : {-5.5f, 0.0f, 5.5f}) {
      const engine::SceneObject* below = HitObject(p + right * side + Vec3::Up() * 0.5f, Vec3::Down(), 2.0f);
      ASSERT_NE(below, nullptr);
      EXPECT_EQ(below->Tag(), "Road");
    }
    for (float sign : {-1.0f, 1.0f}) {
      engine::RaycastHit hit;
      ASSERT_TRUE(runtime.Service<engine::PhysicsWorld>().Raycast(p + Vec3::Up() * 0.5f, right * sign, hit, 20.0f));
      EXPECT_EQ(hit.GetSceneObject()->Tag(), "Wall");
      EXPECT_NEAR(hit.distance, 0.5f * setup.roadWidth, 0.3f);
      const engine::SceneObject* outside =
          HitObject(p + right * (sign * (0.5f * setup.roadWidth + setup.wallThickness + 1.0f)) + Vec3::Up() * 3.0f,
                    Vec3::Down(), 5.0f);
      ASSERT_NE(outside, nullptr);
      EXPECT_NE(outside->Tag(), "Road");
    }
  }
}

TEST_F(TrackBuilderTest, WaypointsRunInDrivingOrderFromTheStartLine) {
  content::TrackBuild t = content::BuildTrack(LoopSetup());
  ASSERT_GE(t.waypoints.size(), 10u);
  ASSERT_TRUE(t.container);
  EXPECT_EQ(t.container->waypoints, t.waypoints);
  EXPECT_EQ(t.container->GetSceneObject().GetTransform().ChildCount(), static_cast<int>(t.waypoints.size()));
  EXPECT_NEAR(t.DistanceAlong(t.waypoints[0]->Position()), 0.0f, 0.5f);  // the start/finish line
  float previous = -1.0f;
  for (size_t i = 0; i < t.waypoints.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.waypoints[i]->GetSceneObject().Name(), "Waypoint " + std::to_string(i));
    float s = t.waypointDistances[i];
    EXPECT_NEAR(t.DistanceAlong(t.waypoints[i]->Position()), s, 0.5f);
    EXPECT_GT(s, previous);
    previous = s;
    // Each faces along the road.
    EXPECT_LT(engine::Angle(t.waypoints[i]->Forward(), t.DirectionAt(s)), 1.0f);
  }
  // Closed: the centreline ends where it began, one sample spacing away.
  EXPECT_LT(engine::Distance(t.centreline.back(), t.centreline.front()), 2.5f);
  EXPECT_LT(previous, t.length);
}

TEST_F(TrackBuilderTest, GridSlotsSitOnTheRoadBeforeCheckpointTwo) {
  content::TrackSetup setup = LoopSetup();
  content::TrackBuild t = content::BuildTrack(setup);
  ASSERT_EQ(t.grid.size(), static_cast<size_t>(setup.gridSlots));
  const float wp2 = t.waypointDistances[2];
  for (size_t i = 0; i < t.grid.size(); ++i) {
    SCOPED_TRACE(i);
    const content::GridSlot& g = t.grid[i];
    float s = t.DistanceAlong(g.position);
    EXPECT_LT(engine::Distance(g.position, t.PointAt(s)), 0.5f * setup.roadWidth - 1.5f);
    EXPECT_LT(engine::Angle(g.rotation * Vec3::Forward(), t.DirectionAt(s)), 2.0f);
    // Driving on, the first waypoint met is the start line, and checkpoint 2 comes before any other lap's.
    float first = 1e9f;
    size_t firstIndex = 0;
    for (size_t w = 0; w < t.waypoints.size(); ++w) {
      float d = Ahead(s, t.waypointDistances[w], t.length);
      if (d < first) first = d, firstIndex = w;
    }
    EXPECT_EQ(firstIndex, 0u);
    EXPECT_EQ(g.nextWaypoint, 0);
    EXPECT_LT(Ahead(s, wp2, t.length), Ahead(s, t.waypointDistances.back(), t.length));
    // No two slots overlap.
    for (size_t j = 0; j < i; ++j) EXPECT_GT(engine::Distance(g.position, t.grid[j].position), 4.0f);
  }
}

TEST_F(TrackBuilderTest, CheckpointSizeSpansRoadAndWalls) {
  content::TrackSetup setup = LoopSetup();
  content::TrackBuild t = content::BuildTrack(setup);
  EXPECT_GT(t.checkpointSize.x, setup.roadWidth + 2.0f * setup.wallThickness);
  EXPECT_LT(t.checkpointSize.x, setup.roadWidth + 2.0f * setup.wallThickness + 6.0f);
}

TEST_F(TrackBuilderTest, TooShortACentrelineBuildsNothing) {
  content::TrackSetup setup;
  setup.centreline = {{0, 0, 0}, {10, 0, 0}};
  content::TrackBuild t = content::BuildTrack(setup);
  EXPECT_FALSE(t.root);
  EXPECT_TRUE(t.waypoints.empty());
  EXPECT_TRUE(t.grid.empty());
}

}  // namespace

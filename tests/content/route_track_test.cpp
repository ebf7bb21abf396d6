// The circuit of the own race: a route whose lap is the tracker's lap length,
// lying on the road, starting at the start line just ahead of the grid; and the
// reading of its data file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "content/resource_root.h"
#include "content/tracks/route_track.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "runtime_fixture.h"

namespace {

using engine::Vec3;

// Checks the road from data file to drivable route: LoadRouteTrack turns a named JSON file into a
// setup, and BuildRouteTrack turns that setup and a wanted lap length into a track and its
// waypoint route. The first two tests measure what was built, by distances, projections and rays
// cast at the road. The last one feeds the loader broken files and reads the log to see which
// default was used. All of them depend on the resource root, which has to be set before a track is
// loaded by name.
class RouteTrackTest : public testing_support::RuntimeTest {
 protected:
  // Runs before each test, so the temporary root that the last test sets does not carry over to
  // another one.
  void SetUp() override { runtime.GetResources().SetRoot(content::ResourceRoot()); }
};

TEST_F(RouteTrackTest, RaceTrackRouteIsOneLapLongAndLiesOnTheRoad) {
  content::RouteTrackSetup desc = content::LoadRouteTrack("drift_race_track");
  // The loader logs an error for a missing file or a bad field, so an empty log means the setup
  // came from the file and not from defaults.
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(desc.name, "Drift Race Track");
  content::RouteTrack built = content::BuildRouteTrack(desc, game::TrackManager::kLapLength);
  Frames(1);
  game::WaypointManager& route = *built.route;
  ASSERT_GE(route.numNodes, 100);
  // The entry at numNodes closes the loop: it counts the leg from the last node back to node 0.
  // The literal has to change together with kLapLength.
  EXPECT_NEAR(route.distances[route.numNodes], 1860.0f, 0.01f);
  route.GetRoutePosition(0.0f);
  EXPECT_NEAR(route.Length(), 1860.0f, 0.01f);
  // Room on the main straight for a car to run up to its top speed.
  EXPECT_GT(built.longestStraight, 600.0f);

  for (int k = 0; k < route.numNodes; ++k) {
    Vec3 node = route.nodes[k];
    // DistanceAlong projects the node onto the track and PointAt turns that distance back into a
    // point, so the gap is how far the node lies off the centreline. Heights are zeroed to compare
    // in plan only.
    Vec3 nearest = built.track.PointAt(built.track.DistanceAlong(node));
    ASSERT_LT(engine::Distance({node.x, 0, node.z}, {nearest.x, 0, nearest.z}), 0.3f) << k;
    // No node far from the next: the curve keeps to the road between them.
    ASSERT_LE(engine::Distance(node, route.nodes[k + 1]), desc.waypointSpacing + 1e-3f) << k;
    engine::RaycastHit hit;
    // The ray starts 2 above the node and is 5 long, so it finds road down to 3 below the node.
    ASSERT_TRUE(runtime.Service<engine::PhysicsWorld>().Raycast(node + Vec3{0, 2, 0}, Vec3::Down(), hit, 5.0f));
    EXPECT_TRUE(hit.GetSceneObject()->CompareTag("Road")) << k;
  }

  // Waypoint 0 is the start line, and every grid slot sits behind it along the route.
  Vec3 start = built.track.centreline[0];
  // Only the node is flattened here, so this also needs the centreline to start at height 0.
  EXPECT_LT(engine::Distance({route.nodes[0].x, 0, route.nodes[0].z}, start), 1e-3f);
  game::RoutePoint first = route.GetRoutePoint(0.0f);
  ASSERT_EQ(built.track.grid.size(), 4u);
  for (const content::GridSlot& slot : built.track.grid) {
    // The dot product keeps the part along the route and drops the sideways offset: a slot 10
    // behind the line gives -10, whichever lane it is in.
    float along = engine::Dot(slot.position - first.position, first.direction);
    EXPECT_LT(along, -2.0f);
    EXPECT_GT(along, -40.0f);
    EXPECT_GT(engine::Dot(slot.rotation * Vec3::Forward(), first.direction), 0.99f);
  }
}

TEST_F(RouteTrackTest, AnyLapLengthIsMetByScalingTheCorners) {
  content::RouteTrackSetup desc;  // the built-in oval
  // The same setup serves both laps, so the length asked for is the only input that differs.
  for (float lap : {900.0f, 2500.0f}) {
    content::RouteTrack built = content::BuildRouteTrack(desc, lap);
    EXPECT_NEAR(built.route->distances[built.route->numNodes], lap, 0.01f);
  }
}

TEST_F(RouteTrackTest, BadFilesAndFieldsKeepTheDefaults) {
  testing_support::TempDir dir;
  // An ofstream does not create folders, so routes must exist before the cases write into it.
  std::filesystem::create_directories(dir.Path() / "routes");
  runtime.GetResources().SetRoot(dir.Path());
  struct Case {
    const char* text;
    const char* line;
    float radius;
    size_t corners;
  };
  const content::RouteTrackSetup defaults;
  // Each text yields exactly one error. A radius of 20 or a count of 3 shows that the good fields
  // of a faulty file are kept, while 4 is the default oval's corner count. In the turning-back
  // case the road reaches (0, 0) from (0, 100) and leaves for (0, 50), which reverses it at point
  // 0.
  const Case cases[] = {
      {"[1, 2]", "Route track file routes/t.json is not a JSON object, using a plain oval", defaults.cornerRadius, 4},
      {"{\"name\": \"T\", \"corners\": [[0, 0], [5]], \"cornerRadius\": 20, \"roadWidth\": 9, \"wallHeight\": 1, "
       "\"waypointSpacing\": 10}",
       "Route track file routes/t.json: field corners has 2 entries (wanted 3 to 100000), using its default", 20.0f, 4},
      {"{\"name\": \"T\", \"corners\": [[0, 0], [0, 1e38], [50, 0]], \"cornerRadius\": 20, \"roadWidth\": 9, "
       "\"wallHeight\": 1, \"waypointSpacing\": 10}",
       "Route track file routes/t.json: field corners[1] is out of range (wanted -50000 to 50000), using its default",
       20.0f, 4},
      {"{\"name\": \"T\", \"corners\": [[0, 0], [0, 50], [0, 100]], \"cornerRadius\": 20, \"roadWidth\": 9, "
       "\"wallHeight\": 1, \"waypointSpacing\": 10}",
       "Route track file routes/t.json: field corners point 0 turns straight back the way the road came, using its default",
       20.0f, 4},
      {"{\"name\": \"T\", \"corners\": [[0, 0], [0, 50], [50, 0]], \"cornerRadius\": 20, \"roadWidth\": 9, "
       "\"wallHeight\": 1, \"waypointSpacing\": 1e-6}",
       "Route track file routes/t.json: field waypointSpacing is out of range (wanted 1 to 200), using its default",
       20.0f, 3},
      {"{\"name\": \"T\", \"corners\": [[0, 0], [0, 50], [50, 0]], \"cornerRadius\": -3, \"roadWidth\": 9, "
       "\"wallHeight\": 1, \"waypointSpacing\": 10}",
       "Route track file routes/t.json: field cornerRadius is out of range (wanted 1 to 1000), using its default",
       defaults.cornerRadius, 3},
      {"{\"name\": \"T\", \"corners\": [[0, 0], [0, 50], [50, 0]], \"roadWidth\": 9, \"wallHeight\": 1, "
       "\"waypointSpacing\": 10}",
       "Route track file routes/t.json: field cornerRadius is missing, using its default", defaults.cornerRadius, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load, and each case overwrites the one before.
    std::ofstream(dir.File("routes/t.json")) << c.text;
    // Without this, errors from earlier cases would break the count of one below.
    log.Clear();
    content::RouteTrackSetup desc = content::LoadRouteTrack("t");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.line));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(desc.cornerRadius, c.radius);
    EXPECT_EQ(desc.corners.size(), c.corners);
  }
  log.Clear();
  content::RouteTrackSetup missing = content::LoadRouteTrack("none");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Route track file routes/none.json is missing, using a plain oval"));
  EXPECT_EQ(missing.corners.size(), defaults.corners.size());
}

}  // namespace

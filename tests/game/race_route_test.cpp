// The waypoint route (distance cache, wrap, smoothing, editor drawing), the road
// length calculator and the route progress tracker, on hand-worked routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/gizmos.h"
#include "game/race/calculate_road_length.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "runtime_fixture.h"
#include "vehicle_kit/ai_waypoint_container.h"

namespace {

using engine::Vec3;
using game::TrackManager;
using game::WaypointManager;

// Compares each axis separately. Callers pass a wider tolerance where wrapping or short chords
// cost float precision.
void ExpectNear(Vec3 got, Vec3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// A 10-unit square, 40 units around. Distance 0 to 10 runs along +x, 10 to 20 along +z, 20 to 30
// along -x and 30 to 40 back along -z, so expected points can be read off the distance.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

class RouteTest : public testing_support::RuntimeTest {
 protected:
  // A route through waypoint objects at `points`; a null entry for each index in `missing`.
  WaypointManager& MakeRoute(const std::vector<Vec3>& points, bool smooth, std::vector<size_t> missing = {}) {
    // The route caches its nodes and distances on create, so the smoothing flag and the whole list
    // must be set before this scope closes.
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& o = Create("Route");
    auto& route = o.AddComponent<WaypointManager>();
    route.smoothNodes = smooth;
    for (size_t k = 0; k < points.size(); ++k) {
      // A missing waypoint still gets its scene object; just its entry in the list is null, so the
      // indices of the others do not shift.
      bool gap = std::find(missing.begin(), missing.end(), k) != missing.end();
      engine::SceneObject& w = Create("Waypoint" + std::to_string(k), &o.GetTransform());
      w.GetTransform().SetPosition(points[k]);
      route.listWaypointNodes.waypoints.push_back(gap ? engine::Handle<engine::Transform>() : &w.GetTransform());
    }
    return route;
  }
};

TEST_F(RouteTest, CacheHoldsTheClosedPolylineOfAHandWorkedTriangle) {
  WaypointManager& route = MakeRoute({{0, 0, 0}, {3, 0, 0}, {3, 0, 4}}, false);
  EXPECT_EQ(route.numNodes, 3);
  // Entry k is the distance travelled on reaching node k: 3, then 3 + 4 = 7, then 7 + 5 = 12 back
  // at the start. Three waypoints therefore give four entries.
  EXPECT_EQ(route.distances, (std::vector<float>{0, 3, 7, 12}));
  ASSERT_EQ(route.nodes.size(), 4u);
  EXPECT_EQ(route.nodes[3], Vec3(0, 0, 0));  // entry N repeats waypoint 0
  EXPECT_EQ(route.Length(), 0.0f);           // filled by the first query
  route.GetRoutePosition(1.0f);
  EXPECT_EQ(route.Length(), 12.0f);
}

TEST_F(RouteTest, StraightRouteWrapsByDistance) {
  WaypointManager& route = MakeRoute(kSquare, false);
  struct Case {
    float dist;
    Vec3 want;
  };
  // Distances wrap into 0 to 40 first. -5 and -45 both become 35, halfway down the last side at
  // (0, 0, 5), and 3725 is 93 rounds of 40 plus 5, giving (5, 0, 0). Exactly 40 comes back to the
  // start.
  const Case cases[] = {{5, {5, 0, 0}},  {15, {10, 0, 5}}, {40, {0, 0, 0}},      {0, {0, 0, 0}},
                        {-5, {0, 0, 5}}, {45, {5, 0, 0}},  {25, {5, 0, 10}},     {-45, {0, 0, 5}},
                        {30, {0, 0, 10}}, {3725, {5, 0, 0}}, {37.5f, {0, 0, 2.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dist);
    ExpectNear(route.GetRoutePosition(c.dist), c.want, 1e-3f);
  }
  EXPECT_EQ(route.Length(), 40.0f);
}

TEST_F(RouteTest, SmoothRoutePassesThroughEveryWaypointAndBowsBetween) {
  WaypointManager& route = MakeRoute(kSquare, true);
  // Smoothing bends the path but keeps the straight-line distances, so the corners are still met
  // at 0, 10, 20 and 30.
  for (int k = 0; k < 4; ++k) ExpectNear(route.GetRoutePosition(10.0f * k), kSquare[k]);
  // Halfway along a Catmull-Rom segment the weights are -1, 9, 9 and -1 over 16. With corners 3,
  // 0, 1 and 2 that gives x = (90 - 10) / 16 = 5 and z = (-10 - 10) / 16 = -1.25, a bow to the
  // outside of the square.
  ExpectNear(route.GetRoutePosition(5), {5, 0, -1.25f});
  EXPECT_EQ(route.p0n, 3);
  EXPECT_EQ(route.p1n, 0);
  EXPECT_EQ(route.p2n, 1);
  EXPECT_EQ(route.p3n, 2);
  EXPECT_FLOAT_EQ(route.i, 0.5f);
  // The last segment closes onto waypoint 0 through the same curve.
  ExpectNear(route.GetRoutePosition(35), {-1.25f, 0, 5});
  // For evenly spaced points on a line the curve is the line itself, so a quarter of the way from
  // 1 to 2 is 1.25.
  ExpectNear(WaypointManager::CatmullRom({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.25f), {1.25f, 0, 0});
}

TEST_F(RouteTest, RoutePointDirectionLooksAPointOneAhead) {
  WaypointManager& route = MakeRoute(kSquare, false);
  game::RoutePoint p = route.GetRoutePoint(5);
  ExpectNear(p.position, {5, 0, 0});
  ExpectNear(p.direction, {1, 0, 0});
  game::RoutePoint corner = route.GetRoutePoint(9.95f);
  // The second sample lies at 10.05, already 0.05 up the next side, so the direction cuts across
  // the corner. The chord is just a few hundredths long, hence the wider tolerance.
  ExpectNear(corner.direction, (Vec3(10, 0, 0.05f) - Vec3(9.95f, 0, 0)).Normalized(), 1e-3f);
}

TEST_F(RouteTest, ZeroLengthSegmentIsNeverSelected) {
  // Waypoints 1 and 2 coincide.
  WaypointManager& route = MakeRoute({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, false);
  // The cached distances are 0, 10, 10, 20, 30, 40. Distance 10 is answered by the first entry
  // that reaches it, the end of segment 0 to 1. The zero-length segment after it would mean
  // dividing by zero.
  ExpectNear(route.GetRoutePosition(10), {10, 0, 0});
  EXPECT_EQ(route.p1n, 0);  // the end of the segment before it
  EXPECT_EQ(route.p2n, 1);
  EXPECT_EQ(route.i, 1.0f);
  // 15 lies between the entries 10 and 20, so the segment from waypoint 2 to 3 is used, at its
  // middle.
  ExpectNear(route.GetRoutePosition(15), {10, 0, 5});
  // A coincident pair makes a zero chord: no direction there but no NaN either.
  game::RoutePoint p = route.GetRoutePoint(10);
  EXPECT_FALSE(std::isnan(p.direction.x));
}

TEST_F(RouteTest, MissingWaypointLeavesItsNodeAtTheOriginAndAddsNoLength) {
  // An entry is filled only if its own waypoint and the next both exist. Waypoint 1 is present,
  // but its successor is not, so node 1 keeps its zero position and distance as well. The sides 0
  // to 1 and 3 to 0 remain, adding 10 each.
  WaypointManager& route = MakeRoute({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, false, {2});
  // Both segments that touch waypoint 2 are skipped.
  EXPECT_EQ(route.distances, (std::vector<float>{0, 0, 0, 10, 20}));
  EXPECT_EQ(route.nodes[1], Vec3(0, 0, 0));
  EXPECT_EQ(route.nodes[2], Vec3(0, 0, 0));
  EXPECT_EQ(route.nodes[3], Vec3(0, 0, 10));
  // 15 is halfway between entry 3 at distance 10 and the closing entry at 20, so the point lies
  // midway from (0, 0, 10) to the origin.
  ExpectNear(route.GetRoutePosition(15), {0, 0, 5});
}

TEST_F(RouteTest, CacheIsTakenOnCreateAndEditorDrawingRebuildsIt) {
  WaypointManager& route = MakeRoute(kSquare, false);
  // Moving a waypoint does not touch the cache, so the next query still measures the old 40-unit
  // square.
  route.Waypoints()[1]->SetPosition({20, 0, 0});
  ExpectNear(route.GetRoutePosition(5), {5, 0, 0});
  EXPECT_EQ(route.Length(), 40.0f);
  engine::Gizmos gizmos;
  route.DrawGizmos(gizmos, false);
  EXPECT_EQ(route.listWaypointNodes.track, &route);
  // The new sides are 20, the diagonal from (20, 0, 0) to (10, 0, 10), and two of 10.
  EXPECT_FLOAT_EQ(route.Length(), 20.0f + std::sqrt(200.0f) + 20.0f);
  ExpectNear(route.GetRoutePosition(5), {5, 0, 0});
  // This query tells the two layouts apart: on the old square distance 20 was the corner (10, 0,
  // 10).
  ExpectNear(route.GetRoutePosition(20), {20, 0, 0});
}

TEST_F(RouteTest, TooFewWaypointsAnswerTheOriginWithOneLogLine) {
  // The lone waypoint is placed away from the origin, so the answer cannot be mistaken for that
  // waypoint's position.
  WaypointManager& route = MakeRoute({{4, 0, 4}}, true);
  EXPECT_TRUE(route.nodes.empty());
  EXPECT_EQ(route.numNodes, 1);
  ExpectNear(route.GetRoutePoint(3).position, {0, 0, 0});
  route.GetRoutePosition(7);
  // Several queries have been made by now, yet the message appears once; a route asked on each
  // frame would otherwise fill the log.
  EXPECT_EQ(log.Count("Waypoint route [Route] needs at least 2 waypoints"), 1);
  engine::Gizmos gizmos;
  route.DrawGizmos(gizmos, true);
  EXPECT_TRUE(gizmos.Lines().empty());
}

TEST_F(RouteTest, EditorDrawsTheStraightRouteTwiceAndHighlightsOnlyWhenPicked) {
  WaypointManager& route = MakeRoute(kSquare, false);
  // The offset lifts the second line by 2 so it can be told from the first. That line starts at
  // the unshifted waypoint 0 and uses shifted points from there on, including the closing one.
  route.prev2OffSet = {0, 2, 0};
  runtime.drawGizmos = true;
  Frames(1);
  // This reference is read again after later frames. It relies on the runtime keeping one list and
  // clearing it each frame, as the unchanged count of 8 below confirms.
  const auto& lines = runtime.GetGizmos().Lines();
  ASSERT_EQ(lines.size(), 8u);
  const Vec3 up{0, 2, 0};
  const std::vector<std::pair<Vec3, Vec3>> want = {
      {kSquare[0], kSquare[1]},      {kSquare[1], kSquare[2]},      {kSquare[2], kSquare[3]},
      {kSquare[3], kSquare[0]},      {kSquare[0], kSquare[1] + up}, {kSquare[1] + up, kSquare[2] + up},
      {kSquare[2] + up, kSquare[3] + up}, {kSquare[3] + up, kSquare[0] + up}};
  for (size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(k);
    ExpectNear(lines[k].from, want[k].first);
    ExpectNear(lines[k].to, want[k].second);
    EXPECT_EQ(lines[k].color, engine::Color::White());
  }

  // A waypoint picked is not the route picked.
  runtime.selection = &route.Waypoints()[1]->GetSceneObject();
  Frames(1);
  EXPECT_EQ(runtime.GetGizmos().Lines().size(), 8u);

  runtime.selection = &route.GetSceneObject();
  Frames(1);
  ASSERT_EQ(lines.size(), 16u);
  for (size_t k = 8; k < 12; ++k) EXPECT_EQ(lines[k].color, engine::Color::Green());
  for (size_t k = 12; k < 16; ++k) EXPECT_EQ(lines[k].color, engine::Color::Red());
}

TEST_F(RouteTest, EditorDrawsTheSmoothRouteInSubstepsClosingAtWaypointZero) {
  WaypointManager& route = MakeRoute(kSquare, true);
  route.editorVisualisationSubsteps = 20;
  engine::Gizmos gizmos;
  route.DrawGizmos(gizmos, true);
  const auto& lines = gizmos.Lines();
  // 20 steps of 2 units and the closing segment, for each of the two lines.
  ASSERT_EQ(lines.size(), 42u);
  ExpectNear(lines[0].from, kSquare[0]);
  // The loop starts at distance 0 and advances by 40 / 20 = 2, but samples one unit ahead. The
  // points drawn are therefore at 1, 3, 5 and so on to 39, followed by the closing segment to
  // waypoint 0.
  ExpectNear(lines[0].to, route.GetRoutePosition(1));
  ExpectNear(lines[20].to, kSquare[0]);
  ExpectNear(lines[21].from, kSquare[0]);  // the shifted line starts unshifted
  ExpectNear(lines[21].to, route.GetRoutePosition(1) + route.prev2OffSet);
  ExpectNear(lines[41].to, kSquare[0] + route.prev2OffSet);
  for (size_t k = 0; k < 21; ++k) EXPECT_EQ(lines[k].color, engine::Color::Green());
  for (size_t k = 21; k < 42; ++k) EXPECT_EQ(lines[k].color, engine::Color::Red());
  for (size_t k = 1; k < 20; ++k) ExpectNear(lines[k].from, lines[k - 1].to);

  route.editorVisualisationSubsteps = 0;  // no endless loop on a bad value
  gizmos.Clear();
  // With no substeps just the closing segment of each line remains, which makes two.
  route.DrawGizmos(gizmos, false);
  EXPECT_EQ(gizmos.Lines().size(), 2u);
}

TEST_F(RouteTest, RoadLengthAddsTheOpenWaypointListInKilometres) {
  struct Case {
    std::vector<Vec3> points;
    float start, km;
  };
  // The list is open, so the way back to the first point is not added: 300 + 400 = 700 units give
  // 0.7. A value already in the field counts as a start in metres, so 300 + 700 gives 1.0 after
  // the division by 1000. A single point has no leg and gives 0.
  const Case cases[] = {{{{0, 0, 0}, {300, 0, 0}, {300, 0, 400}}, 0.0f, 0.7f},
                        {{{0, 0, 0}, {300, 0, 0}, {300, 0, 400}}, 300.0f, 1.0f},
                        {{{5, 0, 5}}, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    game::CalculateRoadLength* calc = nullptr;
    {
      // The length is worked out on create, so both the points and the starting value must be set
      // inside this scope.
      engine::Runtime::BuildScope scope(runtime);
      engine::SceneObject& o = Create("Road");
      auto& list = o.AddComponent<vehicle_kit::AIWaypointContainer>();
      for (Vec3 p : c.points) {
        engine::SceneObject& w = Create("W", &o.GetTransform());
        w.GetTransform().SetPosition(p);
        list.waypoints.emplace_back(&w.GetTransform());
      }
      calc = &o.AddComponent<game::CalculateRoadLength>();
      calc->lengthInKm = c.start;
    }
    EXPECT_NEAR(calc->lengthInKm, c.km, 1e-5f);
  }
}

// A car object with its tracker on the 40-unit straight square, and the target it moves.
class TrackerTest : public RouteTest {
 protected:
  // The route is built first, in its own scope, so its cache is ready before the tracker is
  // created. The tracker is returned before it has run a frame, with its progress still at 0.
  TrackManager& MakeTracker(Vec3 carAt, bool smooth = false) {
    WaypointManager& route = MakeRoute(kSquare, smooth);
    engine::Runtime::BuildScope scope(runtime);
    car = &Create("Car");
    car->GetTransform().SetPosition(carAt);
    target = &Create("Target");
    auto& t = car->AddComponent<TrackManager>();
    t._waypointManager = route;
    t._target = target->GetTransform();
    return t;
  }
  // Borrowed pointers to objects owned by the runtime, set by MakeTracker; they are null until it
  // has been called.
  engine::SceneObject* car = nullptr;
  engine::SceneObject* target = nullptr;
};

TEST_F(TrackerTest, ProgressClosesHalfTheGapToACarAheadEachFrame) {
  TrackManager& t = MakeTracker({8, 0, 0});
  std::vector<float> seen;
  for (int k = 0; k < 4; ++k) {
    Frames(1);
    seen.push_back(t._progressDistance);
  }
  // The car waits at 8: half of 8 is 4, then half of the remaining 4 gives 6, then 7, then 7.5.
  const float want[] = {4, 6, 7, 7.5f};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(seen[k], want[k], 1e-5f);
  // The point is taken before the distance moves on, so after the fourth frame it still shows 7
  // while the distance is 7.5.
  ExpectNear(t._progressPoint().position, {7, 0, 0});  // as of the frame before
  ExpectNear(t._progressPoint().direction, {1, 0, 0});
}

TEST_F(TrackerTest, ProgressNeverGoesBack) {
  TrackManager& t = MakeTracker({6, 0, 0});
  // Ten halvings leave 6 / 1024 of the gap, so progress stands at about 5.99.
  Frames(10);
  float reached = t._progressDistance;
  EXPECT_GT(reached, 5.9f);
  // Behind the progress point, then driving backwards past the start and off the road.
  for (Vec3 p : {Vec3(3, 0, 0), Vec3(-4, 0, 0), Vec3(-4, 0, 30), Vec3(5, 0, -20)}) {
    car->GetTransform().SetPosition(p);
    Frames(3);
    // Exact equality is intended: with the car behind the progress point the distance is not
    // changed at all, not even by rounding.
    EXPECT_EQ(t._progressDistance, reached);
  }
}

TEST_F(TrackerTest, ProgressFollowsACarAroundLapsWithoutWrapping) {
  TrackManager& t = MakeTracker({0, 0, 0}, true);
  WaypointManager& route = *t._waypointManager;
  float last = 0.0f;
  // 1 unit of route per frame, three laps.
  for (int k = 1; k <= 120; ++k) {
    // The route wraps the distance itself, so k may run to 120 on a 40-unit route. Progress is
    // expected to keep counting past 40 and 80, trailing the car by less than 5 units at the end.
    car->GetTransform().SetPosition(route.GetRoutePosition(static_cast<float>(k)));
    Frames(1);
    EXPECT_GE(t._progressDistance, last);
    last = t._progressDistance;
  }
  EXPECT_GT(t._progressDistance, 115.0f);
  EXPECT_LE(t._progressDistance, 120.0f);
}

TEST_F(TrackerTest, FirstSpeedEstimateStartsFromTheOrigin) {
  TrackManager& t = MakeTracker({3, 0, 4});
  Frames(1);
  // 5 units from the origin over the 0.02 s physics step, blended by the frame time.
  EXPECT_NEAR(t._speed, 250.0f * kFrame, 1e-3f);
  ExpectNear(t._lastPosition, {3, 0, 4});
  Frames(1);
  // The car has not moved since, so the new reading is 0 and the estimate loses the same share of
  // its value.
  EXPECT_NEAR(t._speed, 250.0f * kFrame * (1 - kFrame), 1e-3f);
}

TEST_F(TrackerTest, TargetLooksAheadFurtherWithSpeed) {
  TrackManager& t = MakeTracker({0, 0, 0});
  // With time stopped the blend share is 0, so the speed set by hand survives the frame. The car
  // stands at the start, so progress stays at 0 as well.
  runtime.GetTime().timeScale = 0.0f;  // no frame time: the estimate holds
  t._speed = 50.0f;
  Frames(1);
  // 5 + 0.1 x 50 ahead; the heading 10 + 0.2 x 50 = 20 ahead, where the route turns to -x.
  ExpectNear(target->GetTransform().Position(), {10, 0, 0});
  ExpectNear(target->GetTransform().Forward(), {-1, 0, 0});
  // At rest just the fixed distances remain: the target sits 5 ahead, while its heading is taken
  // 10 ahead, at the first corner, where the route turns to +z.
  t._speed = 0.0f;
  Frames(1);
  ExpectNear(target->GetTransform().Position(), {5, 0, 0});
  ExpectNear(target->GetTransform().Forward(), {0, 0, 1});
}

TEST_F(TrackerTest, CurrentLapCountsFixedLapsOfProgress) {
  TrackManager& t = MakeTracker({0, 0, 0});
  struct Case {
    float progress;
    int lap;
  };
  // A lap here is a fixed 1860 units, whatever the route's own length, and counting starts at 1.
  // 1859.9 is still lap 1, 1860 begins lap 2, and 3720 / 1860 = 2 makes lap 3.
  for (Case c : {Case{0, 1}, Case{1859.9f, 1}, Case{1860, 2}, Case{3719.9f, 2}, Case{3720, 3}}) {
    t._progressDistance = c.progress;
    EXPECT_EQ(t.CurrentLap(), c.lap) << c.progress;
  }
}

TEST_F(TrackerTest, EditorDrawingShowsTargetProgressAndHeading) {
  // The car stands 2 units beside the road, so the line drawn from the car and the sphere on the
  // route have clearly different positions.
  TrackManager& t = MakeTracker({8, 0, 2});
  Frames(2);
  engine::Gizmos gizmos;
  t.OnEditorDraw(gizmos);
  ASSERT_EQ(gizmos.Lines().size(), 2u);
  ASSERT_EQ(gizmos.Spheres().size(), 1u);
  const engine::Transform& aim = target->GetTransform();
  EXPECT_EQ(gizmos.Lines()[0].color, engine::Color::Yellow());
  ExpectNear(gizmos.Lines()[0].from, {8, 0, 2});
  ExpectNear(gizmos.Lines()[0].to, aim.Position());
  EXPECT_EQ(gizmos.Spheres()[0].color, engine::Color::Red());
  EXPECT_TRUE(gizmos.Spheres()[0].wire);
  EXPECT_EQ(gizmos.Spheres()[0].radius, 1.0f);
  // Progress is still below 10 after two frames, so the point lies on the first side, where
  // distance along the route equals x.
  ExpectNear(gizmos.Spheres()[0].center, {t._progressDistance, 0, 0});
  EXPECT_EQ(gizmos.Lines()[1].color, engine::Color::Blue());
  // The heading is drawn as a line one unit long, starting at the target.
  ExpectNear(gizmos.Lines()[1].to, aim.Position() + aim.Forward());
}

}  // namespace

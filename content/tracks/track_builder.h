#pragma once
#include <span>
#include <string>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {
class SceneObject;
}
namespace vehicle_kit {
class AIWaypointContainer;
}

namespace content {

// Sides of the road, looking along the driving direction.
enum class TrackSide { Left = -1, Right = 1 };

// A kerb along one edge, between two arc lengths of the centreline.
struct KerbSetup {
  float from = 0.0f, to = 0.0f;
  TrackSide side = TrackSide::Left;
};

// Something standing beside the road: `offset` metres beyond the edge.
struct TracksideSetup {
  std::string kind;  // "tree", "building", "stand", ... as the track file names it
  float along = 0.0f;
  TrackSide side = TrackSide::Left;
  float offset = 5.0f;
};

// Pit boxes beside the main straight, behind the wall; `from` is measured from the
// start line (negative: before it).
struct PitSetup {
  TrackSide side = TrackSide::Right;
  float from = -120.0f;
  float length = 100.0f;
  int boxes = 0;  // 0: no pit
};

// A closed road loop. The centreline runs in driving order; the start/finish
// line sits `startOffset` metres along it. Arc lengths of kerbs and trackside
// objects are measured along `centreline` as given.
struct TrackSetup {
  std::string name = "Track";
  std::vector<engine::Vec3> centreline;  // closed: the last point joins the first; y is the road height
  std::vector<float> banking;            // degrees per centreline point, positive lowers the right edge; may be empty
  std::vector<KerbSetup> kerbs;
  std::vector<TracksideSetup> objects;
  PitSetup pit;
  float startOffset = 0.0f;
  float roadWidth = 12.0f;
  float kerbWidth = 1.2f;
  float sampleSpacing = 2.0f;     // of the road mesh and the walls
  float wallHeight = 1.2f;
  float wallThickness = 1.0f;     // thick enough that a car at top speed does not pass in one step
  float waypointSpacing = 15.0f;
  int gridSlots = 4;
  int gridColumns = 2;
  float gridFirstOffset = 6.0f;   // metres behind the start line to the first slot
  float gridRowSpacing = 8.0f;    // between rows; each column starts a share of a row further back
  float gridLateralOffset = 3.0f; // between the centreline and the outer columns (two columns: either side)
  float groundMargin = 40.0f;     // the ground plane reaches this far beyond the road
  float groundDrop = 0.05f;       // the ground's top below the road
};

struct GridSlot {
  engine::Vec3 position;
  engine::Quat rotation;
  int nextWaypoint = 0;  // the waypoint a car starting here heads for
};

// A kerb as built: its points run along the road edge, `width` wide, on the road.
struct Kerb {
  float from = 0.0f, to = 0.0f;  // arc lengths from the start line
  TrackSide side = TrackSide::Left;
  float width = 1.2f;
  std::vector<engine::Vec3> edge;  // on the road edge, one per centreline sample
};

struct TracksideObject {
  std::string kind;
  engine::Vec3 position;  // on the ground level of the road beside it
  engine::Quat rotation;  // facing along the road
  TrackSide side = TrackSide::Left;
};

struct PitArea {
  TrackSide side = TrackSide::Right;
  float from = 0.0f, to = 0.0f;  // arc lengths from the start line
  std::vector<GridSlot> boxes;   // one per pit box, facing along the road
};

struct TrackBuild {
  engine::Handle<engine::SceneObject> root, road, ground, walls, waypointsObject;
  engine::Handle<vehicle_kit::AIWaypointContainer> container;
  std::vector<engine::Handle<engine::Transform>> waypoints;  // driving order, start/finish at 0
  std::vector<float> waypointDistances;                     // arc length of each along the loop
  std::vector<GridSlot> grid;                                // front row first
  std::vector<engine::Vec3> centreline;                      // resampled, starting at the start line
  std::vector<engine::Vec3> leftEdge, rightEdge;             // road edges at each centreline sample
  std::vector<Kerb> kerbs;
  std::vector<TracksideObject> objects;
  PitArea pit;
  float length = 0.0f;
  float groundHeight = 0.0f;    // the ground plane's top: nothing of the world lies below it
  engine::Vec3 checkpointSize;  // a trigger that spans road and walls and nothing else

  // Arc length of the centreline point nearest to p (0 at the start line).
  float DistanceAlong(engine::Vec3 p) const;
  // Centreline point and unit direction at an arc length (wrapped onto the loop).
  engine::Vec3 PointAt(float s) const;
  engine::Vec3 DirectionAt(float s) const;
};

// A loop through polygon corners (x, z) in driving order, each corner rounded
// with `radius` (shrunk where the sides are too short), sampled every `step` m.
// The loop starts at the middle of the side from the last corner to the first.
// What a data file may ask of a closed loop of corners (a track, a route).
inline constexpr std::size_t kMaxLoopCorners = 100000;
inline constexpr float kMaxCoordinate = 50000.0f;    // metres from the origin
inline constexpr float kMinLoopLength = 60.0f;       // metres round
inline constexpr float kMaxLoopLength = 200000.0f;
inline constexpr float kMinCornerGap = 0.5f;         // metres between neighbouring corners
// False, with why in one line, unless the corners make a loop a car can race: 3 to
// kMaxLoopCorners finite corners within kMaxCoordinate, neighbours apart, no corner
// turning back on the way it came, and a length round between the bounds.
bool CheckLoop(std::span<const engine::Vec2> corners, std::string& why);

std::vector<engine::Vec3> RoundedPolygon(std::span<const engine::Vec2> corners, float radius, float step = 1.0f);
// The same with a radius per corner; `cornerOf` (if given) receives for every point
// the index of the corner whose arc it lies on (a corner too straight for an arc: its
// one point), or -1 on a straight.
std::vector<engine::Vec3> RoundedPolygon(std::span<const engine::Vec2> corners, std::span<const float> radii,
                                         float step, std::vector<int>* cornerOf = nullptr);

// Builds the track under a new root object named setup.name: "Road" (mesh
// collider tagged "Road"), "Walls" (boxes tagged "Wall" along both edges),
// "Ground" (a larger plane just below the road, untagged), "Waypoints" (an
// AIWaypointContainer with children "Waypoint 0".. in driving order) and the
// starting grid just behind the start line. No waypoint lies on the grid, so
// the first checkpoint a starting car meets is the start/finish line.
TrackBuild BuildTrack(const TrackSetup& setup, engine::Transform* parent = nullptr);

}  // namespace content

#pragma once
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {
class GameObject;
}
namespace vehicle_kit {
class AIWaypointContainer;
}

namespace content {

// A closed road loop. The centreline runs in driving order; the start/finish
// line sits `startOffset` metres along it.
struct TrackSpec {
  std::string name = "Track";
  std::vector<engine::Vec3> centreline;  // closed: the last point joins the first
  float startOffset = 0.0f;
  float roadWidth = 12.0f;
  float sampleSpacing = 2.0f;     // of the road mesh and the walls
  float wallHeight = 1.2f;
  float wallThickness = 1.0f;     // thick enough that a car at top speed does not pass in one step
  float waypointSpacing = 15.0f;
  int gridSlots = 4;
  float gridFirstOffset = 6.0f;   // metres behind the start line to the first slot
  float gridRowSpacing = 8.0f;    // between rows of two
  float gridLateralOffset = 3.0f; // slots sit this far left and right of the centreline
  float groundMargin = 40.0f;     // the ground plane reaches this far beyond the road
  float groundDrop = 0.05f;       // the ground's top below the road
};

struct GridSlot {
  engine::Vec3 position;
  engine::Quat rotation;
  int nextWaypoint = 0;  // the waypoint a car starting here heads for
};

struct TrackBuild {
  engine::Handle<engine::GameObject> root, road, ground, walls, waypointsObject;
  engine::Handle<vehicle_kit::AIWaypointContainer> container;
  std::vector<engine::Handle<engine::Transform>> waypoints;  // driving order, start/finish at 0
  std::vector<float> waypointDistances;                     // arc length of each along the loop
  std::vector<GridSlot> grid;                                // front row first
  std::vector<engine::Vec3> centreline;                      // resampled, starting at the start line
  float length = 0.0f;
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
std::vector<engine::Vec3> RoundedPolygon(std::span<const engine::Vec2> corners, float radius, float step = 1.0f);

// Builds the track under a new root object named setup.name: "Road" (mesh
// collider tagged "Road"), "Walls" (boxes tagged "Wall" along both edges),
// "Ground" (a larger plane just below the road, untagged), "Waypoints" (an
// AIWaypointContainer with children "Waypoint 0".. in driving order) and the
// starting grid just behind the start line. No waypoint lies on the grid, so
// the first checkpoint a starting car meets is the start/finish line.
TrackBuild BuildTrack(const TrackSpec& setup, engine::Transform* parent = nullptr);

}  // namespace content

#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "content/tracks/track_builder.h"
#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace game {
class WaypointManager;
}

namespace content {

// The circuit of a race of the game's own cars: the corners of its loop (x, z) in
// driving order, each rounded; the loop starts, and the start line sits, in the
// middle of the side from the last corner to the first.
struct RouteTrackSetup {
  std::string name = "Route Track";
  std::vector<engine::Vec2> corners = {{0, 600}, {260, 600}, {260, -200}, {0, -200}};  // a plain oval
  float cornerRadius = 30.0f;
  float roadWidth = 14.0f;
  float wallHeight = 1.2f;
  float waypointSpacing = 12.0f;  // the route's nodes are at most this far apart
  float routeHeight = 0.0f;       // of the nodes above the road: a car's origin rides at road level
  int gridSlots = 4;
};

// Reads resources "routes/<name>.json"; a missing or bad file (or field) logs a line
// and keeps the defaults.
RouteTrackSetup LoadRouteTrack(std::string_view name);

struct RouteTrack {
  TrackBuild track;  // road, walls and grid
  engine::Handle<game::WaypointManager> route;
  float scale = 1.0f;            // applied to the corners to give the lap its length
  float longestStraight = 0.0f;  // metres between two corner arcs
};

// Builds the road and walls with the track builder and a "Route" object whose
// WaypointManager's closed polyline is `lapLength` long, with waypoint 0 on the
// start line. The corners are scaled about the origin until the lap fits.
RouteTrack BuildRouteTrack(const RouteTrackSetup& desc, float lapLength);

}  // namespace content

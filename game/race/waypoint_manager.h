#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"
#include "game/race/route_point.h"

namespace game {

// A closed route through waypoint transforms, asked by route distance where it
// is and which way it runs. Distances follow the straight chords from waypoint
// 0 and wrap at the end of the loop; positions lie on a Catmull-Rom curve
// through the waypoints (or on the chords when smoothing is off).
class WaypointManager : public engine::Component {
 public:
  class WaypointNodes {
   public:
    engine::Handle<WaypointManager> track;  // set by the editor drawing
    std::vector<engine::Handle<engine::Transform>> waypoints;
  };

  bool smoothNodes = true;
  float editorVisualisationSubsteps = 100.0f;
  WaypointNodes listWaypointNodes;
  int numNodes = 0;
  // N+1 entries each: entry N repeats waypoint 0 and holds the loop's length.
  std::vector<engine::Vec3> nodes;
  std::vector<float> distances;
  engine::Vec3 prev2OffSet{-10.0f, 0.0f, 0.0f};
  // Working storage of the last position query.
  int p0n = 0, p1n = 0, p2n = 0, p3n = 0;
  float i = 0.0f;
  engine::Vec3 P0, P1, P2, P3;

  // 0 until the first query (or editor drawing), then the closed loop's length.
  float Length() const { return length_; }
  const std::vector<engine::Handle<engine::Transform>>& Waypoints() const { return listWaypointNodes.waypoints; }

  void OnCreate() override;
  void OnEditorDraw(engine::Gizmos& gizmos) override;
  void OnEditorDrawSelected(engine::Gizmos& gizmos) override;

  RoutePoint GetRoutePoint(float dist);
  engine::Vec3 GetRoutePosition(float dist);
  void DrawGizmos(engine::Gizmos& gizmos, bool selected);

  static engine::Vec3 CatmullRom(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3, float i);

 private:
  void CachePositionsAndDistances();
  // One pass of the editor drawing, every point moved by `offset` except the first.
  void DrawRouteLine(engine::Gizmos& gizmos, engine::Vec3 offset);

  float length_ = 0.0f;
  bool toldTooFew_ = false;
};

}  // namespace game

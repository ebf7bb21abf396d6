/*
 * Turns a loop of waypoint transforms into a table of node positions and running distances, then
 * answers route distances from it. A query wraps the distance into one lap, finds the segment
 * holding it and interpolates there; a route point is two such queries a short step apart. Queries
 * write the working fields and the cached length, so they change the object. Editor drawing
 * rebuilds the table and draws the route through the same queries.
 */
#include "game/race/waypoint_manager.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/gizmos.h"
#include "engine/scene/runtime.h"

namespace game {

using engine::Vec3;

void WaypointManager::OnCreate() {
  if (listWaypointNodes.waypoints.size() >= 2) CachePositionsAndDistances();
  numNodes = static_cast<int>(listWaypointNodes.waypoints.size());
}

// Runs one entry past the last waypoint so the closing segment has an end. A square with sides of
// 10 gives distances 0, 10, 20, 30, 40, with entry 4 back at corner 0.
void WaypointManager::CachePositionsAndDistances() {
  const auto& points = listWaypointNodes.waypoints;
  const size_t n = points.size();
  nodes.assign(n + 1, Vec3::Zero());
  distances.assign(n + 1, 0.0f);
  float s = 0.0f;
  for (size_t k = 0; k <= n; ++k) {
    const engine::Transform* a = points[k % n].Get();
    const engine::Transform* b = points[(k + 1) % n].Get();
    // An empty entry leaves its node at the origin and adds no length.
    if (!a || !b) continue;
    nodes[k] = a->Position();
    distances[k] = s;
    s += engine::Distance(a->Position(), b->Position());
  }
}

// Gives p1 at i = 0 and p2 at i = 1; p0 and p3 only shape the tangents, which are (p2 - p0) / 2
// and (p3 - p1) / 2, so neighbouring segments join without a kink.
Vec3 WaypointManager::CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float i) {
  float i2 = i * i;
  float i3 = i2 * i;
  return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * i3);
}

Vec3 WaypointManager::GetRoutePosition(float dist) {
  if (nodes.size() < 3) {
    // Built from fewer than two waypoints: there is no route to answer with.
    if (!toldTooFew_) engine::Log::Error("Waypoint route [" + GetSceneObject().Name() + "] needs at least 2 waypoints");
    toldTooFew_ = true;
    return Vec3::Zero();
  }
  const int n = static_cast<int>(nodes.size()) - 1;
  if (length_ == 0.0f) length_ = distances[n];

  float d = 0.0f;
  if (length_ > 0.0f) {
    // Wrapped in double so long races keep their precision.
    double l = length_;
    // floor also brings negative distances into the lap: on a loop of 40, 45 becomes 5 and -5
    // becomes 35.
    d = static_cast<float>(dist - std::floor(dist / l) * l);
    d = engine::Clamp(d, 0.0f, length_);
  }

  // Finds the first entry at or beyond d, the end of its segment. With distances 0, 10, 20, 30,
  // 40, d = 15 stops at k = 2, so p1n = 1 and i = 0.5. At d = 0, k stays 0 and p1n is 3, but i
  // comes out as 1, which is still waypoint 0.
  int k = 0;
  while (k < n && distances[k] < d) ++k;

  p2n = k;
  p1n = (k - 1 + n) % n;
  i = engine::InverseLerp(distances[p1n], distances[p2n], d);

  if (smoothNodes) {
    p3n = (k + 1) % n;
    p0n = (k - 2 + n) % n;
    // Wrapped only after i is known: the closing segment needs distances[n], the loop's length,
    // where entry 0 would give 0.
    p2n = k % n;
    P0 = nodes[p0n];
    P1 = nodes[p1n];
    P2 = nodes[p2n];
    P3 = nodes[p3n];
    return CatmullRom(P0, P1, P2, P3, i);
  }
  return engine::Lerp(nodes[p1n], nodes[p2n], i);
}

RoutePoint WaypointManager::GetRoutePoint(float dist) {
  Vec3 p = GetRoutePosition(dist);
  // The second query wraps as well, so the direction holds across the end of the lap.
  Vec3 q = GetRoutePosition(dist + 0.1f);
  return RoutePoint(p, (q - p).Normalized());
}

void WaypointManager::OnEditorDraw(engine::Gizmos& gizmos) { DrawGizmos(gizmos, false); }

void WaypointManager::OnEditorDrawSelected(engine::Gizmos& gizmos) {
  // The runtime also asks the children of a selected object; the route highlights
  // only when it is the one picked.
  if (GetRuntime().selection == &GetSceneObject()) DrawGizmos(gizmos, true);
}

void WaypointManager::DrawGizmos(engine::Gizmos& gizmos, bool selected) {
  listWaypointNodes.track = this;
  if (listWaypointNodes.waypoints.size() < 2) return;
  numNodes = static_cast<int>(listWaypointNodes.waypoints.size());
  CachePositionsAndDistances();
  // Set here because queries fill length_ only while it is 0 and would keep the old length after a
  // waypoint moved.
  length_ = distances[numNodes];

  gizmos.color = selected ? engine::Color::Green() : engine::Color::White();
  DrawRouteLine(gizmos, Vec3::Zero());
  gizmos.color = selected ? engine::Color::Red() : engine::Color::White();
  DrawRouteLine(gizmos, prev2OffSet);
}

void WaypointManager::DrawRouteLine(engine::Gizmos& gizmos, Vec3 offset) {
  const Vec3 start = nodes[0];
  Vec3 prev = start;
  if (smoothNodes) {
    float step = length_ / editorVisualisationSubsteps;
    // A zero or negative step would never reach the end of the loop.
    if (step > 0.0f && std::isfinite(step)) {
      for (float dist = 0.0f; dist < length_; dist += step) {
        Vec3 next = GetRoutePosition(dist + 1.0f) + offset;
        gizmos.DrawLine(prev, next);
        prev = next;
      }
    }
  } else {
    for (int k = 1; k < numNodes; ++k) {
      const engine::Transform* t = listWaypointNodes.waypoints[k].Get();
      if (!t) continue;
      Vec3 next = t->Position() + offset;
      gizmos.DrawLine(prev, next);
      prev = next;
    }
  }
  // Closes the loop back to the first node.
  gizmos.DrawLine(prev, start + offset);
}

}  // namespace game

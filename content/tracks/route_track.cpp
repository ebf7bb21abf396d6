/*
 * Turns a JSON route description into a circuit with a requested lap length. Loading starts from
 * the struct's defaults and replaces what the file supplies. Building first searches for the
 * corner scale at which the route polyline fits the lap, then makes the road, its dressing and
 * light, and last the waypoint objects. Road and route both come from RoundedPolygon with the same
 * scaled corners and radius, so they share a start point and a path and differ in sampling step.
 */
#include "content/tracks/route_track.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "content/visuals/track_dressing.h"
#include "engine/core/data_fields.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/race/waypoint_manager.h"

namespace content {

using engine::Vec2;
using engine::Vec3;

namespace {

using Json = nlohmann::json;

std::vector<Vec2> Scaled(const std::vector<Vec2>& corners, float scale) {
  std::vector<Vec2> out;
  out.reserve(corners.size());
  for (Vec2 c : corners) out.push_back(c * scale);
  return out;
}

// The route's nodes: the rounded loop sampled at the spacing on its arcs, its long
// chords cut into equal pieces (which keeps the polyline's length as it is).
std::vector<Vec3> RouteNodes(const RouteTrackSetup& desc, float scale) {
  std::vector<Vec2> corners = Scaled(desc.corners, scale);
  std::vector<Vec3> loop = RoundedPolygon(corners, desc.cornerRadius, desc.waypointSpacing);
  std::vector<Vec3> out;
  const size_t n = loop.size();
  for (size_t k = 0; k < n; ++k) {
    Vec3 a = loop[k], b = loop[(k + 1) % n];
    float length = engine::Distance(a, b);
    if (length < 1e-3f) continue;  // where two fillets meet
    // Rounding up keeps every piece within the spacing: a 100 m chord at 12 m gives 9 pieces of
    // 11.1 m. The end point b is left out because the next chord adds it as its own start.
    int pieces = std::max(1, static_cast<int>(std::ceil(length / desc.waypointSpacing)));
    for (int p = 0; p < pieces; ++p) out.push_back(a + (b - a) * (static_cast<float>(p) / static_cast<float>(pieces)));
  }
  return out;
}

float ClosedLength(const std::vector<Vec3>& points) {
  // Summed in double so that many short chords do not gather rounding error against the caller's 1
  // mm tolerance.
  double sum = 0.0;
  for (size_t k = 0; k < points.size(); ++k) sum += engine::Distance(points[k], points[(k + 1) % points.size()]);
  return static_cast<float>(sum);
}

// Runs of consecutive chords longer than an arc piece, around the loop.
float LongestStraight(const std::vector<Vec3>& loop, float arcPiece) {
  // Two laps are walked because the loop starts in the middle of a side, which splits that
  // straight in two. On the default oval the closing side is 800 - 2 * 30 = 740 m, seen as 370 m
  // at the end of one lap and 370 m at the start of the next.
  const size_t n = loop.size();
  float best = 0.0f, run = 0.0f;
  for (size_t k = 0; k < 2 * n; ++k) {
    float length = engine::Distance(loop[k % n], loop[(k + 1) % n]);
    // Arc chords are at most arcPiece long; the 1% margin stops rounding from counting one as a
    // straight.
    run = length > arcPiece * 1.01f ? run + length : 0.0f;
    best = std::max(best, run);
  }
  // If no chord breaks the run, two laps add up to twice the loop, so the result is capped at one.
  return std::min(best, ClosedLength(loop));
}

}  // namespace

RouteTrackSetup LoadRouteTrack(std::string_view name) {
  RouteTrackSetup desc;
  const std::string file = "routes/" + std::string(name) + ".json";
  // Points into the vector below, which therefore has to live until parsing is done. If several
  // assets share the name, the last one is used.
  const engine::TextAsset* asset = nullptr;
  std::vector<engine::TextAsset> assets = engine::Runtime::Current().GetResources().LoadAll("routes");
  for (const auto& a : assets)
    if (a.name == name) asset = &a;
  if (!asset) {
    engine::Log::Error("Route track file " + file + " is missing, using a plain oval");
    return desc;
  }
  const engine::DataFields r("Route track file", file);
  const std::optional<Json> parsed = r.Parse(asset->text, "using a plain oval");
  if (!parsed) return desc;
  const Json& doc = *parsed;
  r.String(doc, "name", desc.name, /*required=*/true);

  const char* cornersWanted = "is not a list of at least 3 [x, z] pairs making a loop";
  // Corners are taken all or nothing: they collect here and replace the default oval after every
  // entry and the loop as a whole have passed.
  std::vector<Vec2> read;
  if (const Json* corners = r.List(doc, "corners", 3, kMaxLoopCorners, /*required=*/true)) {
    read.reserve(corners->size());
    for (size_t i = 0; i < corners->size(); ++i) {
      const Json& c = (*corners)[i];
      const std::string where = "corners[" + std::to_string(i) + "]";
      Vec2 at;
      if (!c.is_array() || c.size() != 2) {
        r.Bad("corners", cornersWanted);
        read.clear();
        break;
      }
      if (!r.NumberValue(c[0], where, at.x, -kMaxCoordinate, kMaxCoordinate) ||
          !r.NumberValue(c[1], where, at.y, -kMaxCoordinate, kMaxCoordinate)) {
        read.clear();  // said, with the entry it was
        break;
      }
      read.push_back(at);
    }
    // A list already rejected above is empty and skips this check, so it is not reported a second
    // time.
    if (std::string why; !read.empty() && !CheckLoop(read, why)) {
      r.Bad("corners", why);
      read.clear();
    }
  }
  if (!read.empty()) desc.corners = std::move(read);

  constexpr bool kRequired = true;
  r.Number(doc, "cornerRadius", desc.cornerRadius, 1.0f, 1000.0f, kRequired);
  r.Number(doc, "roadWidth", desc.roadWidth, 4.0f, 40.0f, kRequired);
  r.Number(doc, "wallHeight", desc.wallHeight, 0.2f, 10.0f, kRequired);
  // Finer than a metre would only cost memory; coarser than a straight loses the road.
  r.Number(doc, "waypointSpacing", desc.waypointSpacing, 1.0f, 200.0f, kRequired);
  return desc;
}

RouteTrack BuildRouteTrack(const RouteTrackSetup& desc, float lapLength) {
  RouteTrack out;
  // The lap length barely depends on anything but the scale: a few rounds settle it.
  for (int round = 0; round < 8; ++round) {
    float length = ClosedLength(RouteNodes(desc, out.scale));
    // Written as a negation so that NaN stops the search as well as zero, before the division.
    if (!(length > 0.0f)) break;
    if (std::fabs(length - lapLength) < 1e-3f) break;
    out.scale *= lapLength / length;
  }
  const std::vector<Vec3> nodes = RouteNodes(desc, out.scale);
  const std::vector<Vec2> corners = Scaled(desc.corners, out.scale);
  out.longestStraight = LongestStraight(RoundedPolygon(corners, desc.cornerRadius, desc.waypointSpacing),
                                        desc.waypointSpacing);

  TrackSetup road;
  road.name = desc.name;
  // One-metre steps follow the arcs more closely than the route's longer chords, so the road's own
  // length comes out slightly above lapLength.
  road.centreline = RoundedPolygon(corners, desc.cornerRadius, 1.0f);
  road.roadWidth = desc.roadWidth;
  road.wallHeight = desc.wallHeight;
  road.gridSlots = desc.gridSlots;
  out.track = BuildTrack(road);
  // Dressed and lit like the lap races' circuits: markings, kerbs, barriers, scenery, a sun.
  const TrackScenery scenery = SceneryForTrack(road);
  DressTrack(out.track, road, scenery);
  AddSceneLight(engine::Runtime::Current().ActiveScene(), LightFor(scenery.theme), nullptr);

  engine::Runtime& runtime = engine::Runtime::Current();
  engine::Runtime::BuildScope scope(runtime);
  engine::SceneObject& routeObject = runtime.CreateObject("Route");
  auto& route = routeObject.AddComponent<game::WaypointManager>();
  for (size_t k = 0; k < nodes.size(); ++k) {
    engine::SceneObject& node = runtime.CreateObject("Route Node " + std::to_string(k), &routeObject.GetTransform());
    node.GetTransform().SetPosition(nodes[k] + Vec3{0.0f, desc.routeHeight, 0.0f});
    route.listWaypointNodes.waypoints.emplace_back(&node.GetTransform());
  }
  out.route = route;
  return out;
}

}  // namespace content

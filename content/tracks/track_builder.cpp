/*
 * Turns a closed centreline into a complete track under one root object. BuildTrack resamples the
 * line evenly from the start line, derives both edges from it, and makes the road, walls and
 * ground from those edges. Kerbs, trackside objects, pit boxes, grid and waypoints are then placed
 * by arc length through PointAt and DirectionAt, so the centreline and length must be filled in
 * first. CheckLoop and RoundedPolygon work earlier, on the corner list: one rejects unusable
 * loops, the other rounds the corners into a centreline.
 */
#include "content/tracks/track_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_waypoint_container.h"

namespace content {

using engine::Vec3;

namespace {

// Heading in degrees, 0 along +z and 90 along +x, hence x before z in atan2.
float Yaw(Vec3 d) { return std::atan2(d.x, d.z) * engine::kRad2Deg; }

// Distance from p to segment ab in the ground plane, and the parameter of the closest point.
float SegmentDistance(Vec3 p, Vec3 a, Vec3 b, float& t) {
  Vec3 ab = Flat(b - a), ap = Flat(p - a);
  float len2 = ab.SqrLength();
  // A segment with almost no length counts as its point a, which avoids dividing by zero.
  t = len2 > 1e-9f ? engine::Clamp01(engine::Dot(ap, ab) / len2) : 0.0f;
  return (ap - ab * t).Length();
}

engine::MeshRenderer& AddLook(engine::SceneObject& obj, const char* material, engine::Color color) {
  auto& r = obj.AddComponent<engine::MeshRenderer>();
  r.material = engine::Material::Create(material);
  r.material->color = color;
  return r;
}

// Resamples values along a closed polyline every `count`-th of its length, starting `offset` metres along.
template <class T>
std::vector<T> Resample(const std::vector<Vec3>& loop, const std::vector<T>& values, float offset, int count,
                        float& length) {
  // Running lengths with one extra entry: cumulative[n] includes the segment from the last point
  // back to the first. Values must have one entry per loop point. The sample at the full length is
  // not produced, since it would repeat the first.
  size_t n = loop.size();
  std::vector<float> cumulative(n + 1, 0.0f);
  for (size_t i = 0; i < n; ++i) cumulative[i + 1] = cumulative[i] + engine::Distance(loop[i], loop[(i + 1) % n]);
  length = cumulative[n];
  std::vector<T> out;
  out.reserve(static_cast<size_t>(count));
  size_t seg = 0;
  for (int k = 0; k < count; ++k) {
    float s = std::fmod(offset + length * static_cast<float>(k) / static_cast<float>(count), length);
    // fmod keeps the sign of its input, so a negative offset is brought back into the loop here.
    if (s < 0.0f) s += length;
    // Samples wrap once at most, so restart the segment search only when they do.
    if (s < cumulative[seg]) seg = 0;
    while (seg + 1 < n && cumulative[seg + 1] <= s) ++seg;
    float segLen = cumulative[seg + 1] - cumulative[seg];
    // Repeated points give segments of zero length, where the first value is used as it is.
    float t = segLen > 0.0f ? (s - cumulative[seg]) / segLen : 0.0f;
    out.push_back(values[seg] + (values[(seg + 1) % n] - values[seg]) * t);
  }
  return out;
}

// Arc length `s` from the start line of an arc length along the centreline as given.
float FromStart(float along, float offset, float length) {
  // For example, 10 m along a 1000 m loop whose start line is at 30 m gives -20, which wraps to
  // 980.
  float s = std::fmod(along - offset, length);
  return s < 0.0f ? s + length : s;
}

// Boxes along a closed wall line; nearly straight runs become one box.
void BuildWall(engine::Runtime& runtime, engine::Transform& parent, const std::vector<Vec3>& line, float height,
               float thickness, const char* side) {
  const size_t n = line.size();
  size_t a = 0;
  int index = 0;
  while (a < n) {
    // The first piece is taken without a test, so even a sharp or long one gets a box and the loop
    // always advances.
    size_t b = a + 1;
    // Extend while every piece stays within 1.5 degrees of the chord and the box stays short.
    while (b < n) {
      Vec3 chord = line[(b + 1) % n] - line[a];
      if (chord.Length() > 40.0f) break;
      bool straight = true;
      // All pieces are tested again because the chord turns as the run grows. On a 30 m radius, 2
      // m pieces turn 3.8 degrees each; two of them would lie 1.9 degrees off their chord, so each
      // gets its own box.
      for (size_t k = a; k <= b && straight; ++k) straight = engine::Angle(line[(k + 1) % n] - line[k], chord) <= 1.5f;
      if (!straight) break;
      ++b;
    }
    // b can reach n, which wraps to the first point and closes the wall. No run extends past that
    // point.
    Vec3 from = line[a], to = line[b % n];
    Vec3 along = to - from;  // follows the road up and down hills
    float len = along.Length();
    engine::SceneObject& obj = runtime.CreateObject(std::string(side) + " Wall " + std::to_string(index++), &parent);
    obj.SetTag("Wall");
    // Raised by half the height, so the box stands on the wall line instead of being centred on
    // it.
    obj.GetTransform().SetPositionAndRotation((from + to) * 0.5f + Vec3::Up() * (0.5f * height),
                                              engine::Quat::LookRotation(along.Normalized()));
    auto& box = obj.AddComponent<engine::BoxCollider>();
    // A little longer than the run, so the corners of neighbouring boxes overlap.
    box.SetSize({thickness, height, len + thickness});
    a = b;
  }
}

}  // namespace

// Checks a corner loop before it is rounded and stops at the first fault. The reason is written to
// why on failure; on success why is left untouched.
bool CheckLoop(std::span<const engine::Vec2> corners, std::string& why) {
  const size_t n = corners.size();
  if (n < 3 || n > kMaxLoopCorners) {
    why = "has " + std::to_string(n) + " corners (wanted 3 to " + std::to_string(kMaxLoopCorners) + ")";
    return false;
  }
  double length = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const engine::Vec2 prev = corners[(i + n - 1) % n], here = corners[i], next = corners[(i + 1) % n];
    const std::string point = "point " + std::to_string(i);
    // The isfinite tests are needed because comparisons with NaN are false: such a corner would
    // otherwise pass the range, gap, turn and length checks alike.
    if (!std::isfinite(here.x) || !std::isfinite(here.y) || std::fabs(here.x) > kMaxCoordinate ||
        std::fabs(here.y) > kMaxCoordinate) {
      why = point + " is not a finite position within " + std::to_string(static_cast<int>(kMaxCoordinate)) + " m";
      return false;
    }
    const engine::Vec2 in = here - prev, out = next - here;
    const float gap = std::hypot(out.x, out.y);
    if (gap < kMinCornerGap) {
      why = point + " and the next are closer than half a metre";
      return false;
    }
    // Straight back the way it came: the fillet there has no room and no end.
    const float along = (in.x * out.x + in.y * out.y) / (std::hypot(in.x, in.y) * gap);
    if (along < -0.9998f) {
      why = point + " turns straight back the way the road came";
      return false;
    }
    // Each side is counted once, before rounding, so the finished lap is somewhat shorter than the
    // length checked below.
    length += gap;
  }
  if (length < kMinLoopLength || length > kMaxLoopLength) {
    why = "is " + std::to_string(static_cast<long>(length)) + " m round (wanted " +
          std::to_string(static_cast<int>(kMinLoopLength)) + " to " + std::to_string(static_cast<int>(kMaxLoopLength)) + ")";
    return false;
  }
  return true;
}

std::vector<Vec3> RoundedPolygon(std::span<const engine::Vec2> corners, float radius, float step) {
  std::vector<float> radii(corners.size(), radius);
  return RoundedPolygon(corners, radii, step);
}

std::vector<Vec3> RoundedPolygon(std::span<const engine::Vec2> corners, std::span<const float> radii, float step,
                                 std::vector<int>* cornerOf) {
  // The result stays empty for fewer than 3 corners or a radius count that does not match.
  // cornerOf, if given, runs parallel to the points: the index of the corner each belongs to, or
  // -1 for the starting midpoint.
  std::vector<Vec3> out;
  const size_t n = corners.size();
  if (cornerOf) cornerOf->clear();
  if (n < 3 || radii.size() != n) return out;
  // A lower limit on the step, since it divides the arc length below.
  step = std::max(step, 0.05f);
  auto at = [&](size_t i) { return Vec3{corners[i % n].x, 0.0f, corners[i % n].y}; };
  auto emit = [&](Vec3 p, int corner) {
    out.push_back(p);
    if (cornerOf) cornerOf->push_back(corner);
  };
  emit((at(n - 1) + at(0)) * 0.5f, -1);
  for (size_t i = 0; i < n; ++i) {
    // n is added before subtracting 1 because the index is unsigned and would wrap below zero at
    // corner 0.
    Vec3 prev = at(i + n - 1), here = at(i), next = at(i + 1);
    Vec3 in = (here - prev).Normalized(), outDir = (next - here).Normalized();
    float turn = engine::DeltaAngle(Yaw(in), Yaw(outDir));  // positive turns right
    float half = 0.5f * std::fabs(turn) * engine::kDeg2Rad;
    // For turns under about 0.11 degrees the tangent is close to zero and dividing by it would be
    // unstable, so the corner itself is kept as a single point.
    if (half < 1e-3f) {
      emit(here, static_cast<int>(i));
      continue;
    }
    // The fillet may use at most half of either side.
    float tangent = std::min(radii[i] * std::tan(half),
                             0.5f * std::min(engine::Distance(prev, here), engine::Distance(here, next)));
    // The radius is worked back from the tangent length, which may have been cut. A 90 degree
    // corner with radius 30 needs 30 m of each side; if one side is 40 m, it gets 20 m and the
    // radius drops to 20.
    float r = tangent / std::tan(half);
    Vec3 start = here - in * tangent;
    Vec3 centre = start + RightOf(in) * (r * engine::Sign(turn));
    Vec3 arm = start - centre;
    // Arc length over step, rounded up: radius 30 through 90 degrees is 47.1 m, or 48 pieces at 1
    // m.
    int steps = std::max(1, static_cast<int>(std::ceil(r * 2.0f * half / step)));
    // Both ends of the arc are included. Where two fillets use up a whole side, the end of one and
    // the start of the next coincide, so callers must accept repeated points.
    for (int k = 0; k <= steps; ++k) {
      float angle = turn * static_cast<float>(k) / static_cast<float>(steps);
      emit(centre + engine::Quat::AngleAxis(angle, Vec3::Up()) * arm, static_cast<int>(i));
    }
  }
  return out;
}

float TrackBuild::DistanceAlong(Vec3 p) const {
  const size_t n = centreline.size();
  if (n < 2) return 0.0f;
  // Index times ds gives the arc length, which works because the centreline was resampled at even
  // spacing.
  const float ds = length / static_cast<float>(n);
  float best = 1e30f, bestS = 0.0f;
  for (size_t k = 0; k < n; ++k) {
    float t;
    // Distance is measured in the ground plane, so height is ignored, and on a tie the earlier
    // segment wins.
    float d = SegmentDistance(p, centreline[k], centreline[(k + 1) % n], t);
    if (d < best) {
      best = d;
      bestS = (static_cast<float>(k) + t) * ds;
    }
  }
  // The end of the last segment is the start line again, so a full length becomes 0.
  return std::fmod(bestS, length);
}

Vec3 TrackBuild::PointAt(float s) const {
  const size_t n = centreline.size();
  if (n == 0) return {};
  const float ds = length / static_cast<float>(n);
  s = std::fmod(s, length);
  if (s < 0.0f) s += length;
  // Rounding can make s / ds reach n when s is just short of the length; the limit keeps the index
  // on the last segment.
  size_t k = std::min(n - 1, static_cast<size_t>(s / ds));
  float t = (s - static_cast<float>(k) * ds) / ds;
  return centreline[k] + (centreline[(k + 1) % n] - centreline[k]) * t;
}

Vec3 TrackBuild::DirectionAt(float s) const {
  const float ds = centreline.empty() ? 1.0f : length / static_cast<float>(centreline.size());
  // Taken across one sample spacing centred on s, which blends the two headings at a joint.
  // Flattened, so objects placed with it stay level on hills.
  return Flat(PointAt(s + 0.5f * ds) - PointAt(s - 0.5f * ds)).Normalized();
}

TrackBuild BuildTrack(const TrackSetup& setup, engine::Transform* parent) {
  TrackBuild out;
  // With fewer than 3 points nothing is created and the result is returned empty.
  if (setup.centreline.size() < 3) return out;
  engine::Runtime& runtime = engine::Runtime::Current();
  engine::Runtime::BuildScope scope(runtime);

  float rawLength = 0.0f;
  for (size_t i = 0; i < setup.centreline.size(); ++i)
    rawLength += engine::Distance(setup.centreline[i], setup.centreline[(i + 1) % setup.centreline.size()]);
  // At least 8 samples, and spacing is held to 0.2 m or more. A 2120 m loop at 2 m gives 1060
  // samples.
  int samples = std::max(8, static_cast<int>(std::lround(rawLength / std::max(0.2f, setup.sampleSpacing))));
  out.centreline = Resample(setup.centreline, setup.centreline, setup.startOffset, samples, out.length);
  const size_t n = out.centreline.size();
  std::vector<float> banking(n, 0.0f);
  // Uses the same offset and sample count as the centreline, so banking[k] belongs to point k. A
  // list of any other size leaves the road flat.
  if (setup.banking.size() == setup.centreline.size())
    banking = Resample(setup.centreline, setup.banking, setup.startOffset, samples, out.length);

  engine::SceneObject& root = runtime.CreateObject(setup.name, parent);
  out.root = &root;
  engine::Transform& rootT = root.GetTransform();

  // Edges from the averaged direction at each sample, tilted by the banking.
  const float halfWidth = 0.5f * setup.roadWidth;
  std::vector<Vec3>& left = out.leftEdge;
  std::vector<Vec3>& right = out.rightEdge;
  left.resize(n);
  right.resize(n);
  for (size_t k = 0; k < n; ++k) {
    Vec3 dir = Flat(out.centreline[(k + 1) % n] - out.centreline[(k + n - 1) % n]).Normalized();
    float bank = banking[k] * engine::kDeg2Rad;
    // Positive banking lowers the right edge and raises the left by the same amount. On a 12 m
    // road, 10 degrees moves each edge 1.04 m and narrows the half width from 6 to 5.91 m.
    Vec3 across = RightOf(dir) * (halfWidth * std::cos(bank)) - Vec3::Up() * (halfWidth * std::sin(bank));
    left[k] = out.centreline[k] - across;
    right[k] = out.centreline[k] + across;
  }

  // Road: one triangle strip around the loop.
  engine::SceneObject& road = runtime.CreateObject("Road", &rootT);
  road.SetTag("Road");
  out.road = &road;
  {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    vertices.reserve(2 * n);
    indices.reserve(6 * n);
    for (size_t k = 0; k < n; ++k) {
      vertices.push_back(left[k]);
      vertices.push_back(right[k]);
    }
    for (size_t k = 0; k < n; ++k) {
      // Vertices alternate left and right, so sample k owns 2k and 2k + 1. The modulo joins the
      // last pair to the first.
      int l0 = static_cast<int>(2 * k), r0 = l0 + 1;
      int l1 = static_cast<int>(2 * ((k + 1) % n)), r1 = l1 + 1;
      indices.insert(indices.end(), {l0, l1, r0, r0, l1, r1});
    }
    road.AddComponent<engine::MeshCollider>().SetMesh(std::move(vertices), std::move(indices));
    AddLook(road, "Road", engine::Color{0.22f, 0.22f, 0.24f, 1.0f});
  }

  // Walls just outside both edges.
  engine::SceneObject& walls = runtime.CreateObject("Walls", &rootT);
  out.walls = &walls;
  {
    std::vector<Vec3> leftLine(n), rightLine(n);
    for (size_t k = 0; k < n; ++k) {
      Vec3 outward = (right[k] - left[k]).Normalized();
      // The wall line runs through the middle of the boxes, so half a thickness outward puts their
      // inner faces on the road edge.
      leftLine[k] = left[k] - outward * (0.5f * setup.wallThickness);
      rightLine[k] = right[k] + outward * (0.5f * setup.wallThickness);
    }
    BuildWall(runtime, walls.GetTransform(), leftLine, setup.wallHeight, setup.wallThickness, "Left");
    BuildWall(runtime, walls.GetTransform(), rightLine, setup.wallHeight, setup.wallThickness, "Right");
  }

  // Ground: a plane just below the lowest road point. Two triangles rather than a
  // huge box: wheel rays against very large boxes lose precision.
  {
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f, minY = 1e30f;
    for (size_t k = 0; k < n; ++k)
      for (Vec3 p : {left[k], right[k]}) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        minY = std::min(minY, p.y);
      }
    minX -= setup.groundMargin, maxX += setup.groundMargin, minZ -= setup.groundMargin, maxZ += setup.groundMargin;
    // One flat height taken from the lowest edge point, so on a hilly track the ground lies
    // further below the higher parts.
    const float y = minY - setup.groundDrop;
    out.groundHeight = y;
    engine::SceneObject& ground = runtime.CreateObject("Ground", &rootT);
    out.ground = &ground;
    ground.AddComponent<engine::MeshCollider>().SetMesh({{minX, y, minZ}, {maxX, y, minZ}, {maxX, y, maxZ}, {minX, y, maxZ}},
                                                        {0, 2, 1, 0, 3, 2});
    AddLook(ground, "Ground", engine::Color{0.25f, 0.45f, 0.2f, 1.0f});
  }

  // Kerbs, trackside objects and pit boxes: data for whoever dresses the track.
  for (const KerbSetup& k : setup.kerbs) {
    Kerb kerb;
    kerb.side = k.side;
    kerb.width = setup.kerbWidth;
    kerb.from = FromStart(k.from, setup.startOffset, out.length);
    float span = std::clamp(k.to - k.from, 0.0f, out.length);
    // The end may pass the lap length when a kerb crosses the start line: 990 to 1010 on a 1000 m
    // lap stays 1010, and the modulo below folds it back. If to is less than from, the span is
    // zero.
    kerb.to = kerb.from + span;
    const float ds = out.length / static_cast<float>(n);
    for (float s = kerb.from; s <= kerb.to + 1e-3f; s += ds) {
      size_t at = static_cast<size_t>(std::lround(s / ds)) % n;
      kerb.edge.push_back(k.side == TrackSide::Left ? left[at] : right[at]);
    }
    out.kerbs.push_back(std::move(kerb));
  }
  const float beyondWall = halfWidth + setup.wallThickness;
  auto beside = [&](float s, TrackSide side, float offset) {
    Vec3 dir = out.DirectionAt(s);
    GridSlot pose;
    // Offset counts from the outer face of the wall. The numeric value of side acts as the sign,
    // so changing the enum's values would move everything placed here.
    pose.position = out.PointAt(s) + RightOf(dir) * (static_cast<float>(side) * (beyondWall + offset));
    pose.rotation = engine::Quat::LookRotation(dir);
    return pose;
  };
  for (const TracksideSetup& o : setup.objects) {
    GridSlot pose = beside(FromStart(o.along, setup.startOffset, out.length), o.side, o.offset);
    out.objects.push_back({o.kind, pose.position, pose.rotation, o.side});
  }
  if (setup.pit.boxes > 0) {
    out.pit.side = setup.pit.side;
    // Unlike kerbs and objects, the pit is already measured from the start line, so no offset is
    // taken off and the value is just wrapped.
    out.pit.from = FromStart(setup.pit.from, 0.0f, out.length);
    out.pit.to = out.pit.from + setup.pit.length;
    for (int b = 0; b < setup.pit.boxes; ++b)
      out.pit.boxes.push_back(beside(out.pit.from + setup.pit.length * (static_cast<float>(b) + 0.5f) /
                                                        static_cast<float>(setup.pit.boxes),
                                     setup.pit.side, 6.0f));
  }

  // Grid: rows behind the start line, each column a share of a row further back.
  const int slots = std::max(0, setup.gridSlots);
  const int columns = std::max(1, setup.gridColumns);
  float gridZone = 0.0f;
  for (int i = 0; i < slots; ++i) {
    const int row = i / columns, column = i % columns;
    // With a first offset of 6, row spacing of 8 and two columns, the slots lie 6, 10, 14 and 18 m
    // behind the line.
    float back = setup.gridFirstOffset + static_cast<float>(row) * setup.gridRowSpacing +
                 static_cast<float>(column) * setup.gridRowSpacing / static_cast<float>(columns);
    // Columns spread evenly from left to right; a single one goes in the centre, which also avoids
    // dividing by zero.
    float lateral = columns == 1 ? 0.0f
                                 : setup.gridLateralOffset *
                                       (-1.0f + 2.0f * static_cast<float>(column) / static_cast<float>(columns - 1));
    // Behind the line is a negative arc length, which PointAt wraps to the end of the lap.
    Vec3 dir = out.DirectionAt(-back);
    GridSlot slot;
    slot.position = out.PointAt(-back) + RightOf(dir) * lateral;
    slot.rotation = engine::Quat::LookRotation(dir);
    slot.nextWaypoint = 0;
    out.grid.push_back(slot);
    gridZone = std::max(gridZone, back + 5.0f);  // a car length behind the last slot
  }

  // Waypoints: evenly spaced, but none on the grid, so a starting car meets the line first.
  std::vector<float> at;
  float spacing = std::max(1.0f, setup.waypointSpacing);
  int count = std::max(3, static_cast<int>(std::lround(out.length / spacing)));
  float uniform = out.length / static_cast<float>(count);
  // With uniform spacing the last waypoint lies one interval before the line, so the grid stays
  // clear if it fits inside that interval.
  if (gridZone <= uniform) {
    for (int j = 0; j < count; ++j) at.push_back(static_cast<float>(j) * uniform);
  } else {
    // Otherwise the waypoints run from the line to where the grid zone begins, both ends included.
    // On a 1000 m lap with a 23 m zone and 15 m spacing, 66 points cover 977 m, about 15.03 m
    // apart.
    float span = std::max(0.0f, out.length - gridZone);
    count = std::max(3, static_cast<int>(std::lround(span / spacing)) + 1);
    for (int j = 0; j < count; ++j) at.push_back(span * static_cast<float>(j) / static_cast<float>(count - 1));
  }
  engine::SceneObject& wpObj = runtime.CreateObject("Waypoints", &rootT);
  out.waypointsObject = &wpObj;
  auto& container = wpObj.AddComponent<vehicle_kit::AIWaypointContainer>();
  out.container = &container;
  container.roadWidth = setup.roadWidth;
  for (size_t j = 0; j < at.size(); ++j) {
    engine::SceneObject& w = runtime.CreateObject("Waypoint " + std::to_string(j), &wpObj.GetTransform());
    w.GetTransform().SetPositionAndRotation(out.PointAt(at[j]), engine::Quat::LookRotation(out.DirectionAt(at[j])));
    container.waypoints.emplace_back(&w.GetTransform());
  }
  out.waypoints = container.waypoints;
  out.waypointDistances = at;
  // Road, both walls and 2 m to spare: a 12 m road with 1 m walls gives 16 m.
  out.checkpointSize = {setup.roadWidth + 2.0f * setup.wallThickness + 2.0f, 8.0f, 1.0f};
  return out;
}

}  // namespace content

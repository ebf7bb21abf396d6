/*
 * Gives a built track its looks: road, barrier and ground meshes, a start gantry, trackside
 * objects, and the sun, fog and sky of a theme. `SceneryForTrack` derives theme and seed from the
 * track's name, and `LightFor` gives the light that `AddSceneLight` applies. `DressTrack` collects
 * pieces in world space and hands each finished mesh to `Show`, which moves it into its object's
 * space. Random choices come from one local generator, so the order of draws decides the scenery.
 * `BuildStartLamps` is separate, but its row must fit the board that `Gantry` draws.
 */
#include "content/visuals/track_dressing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "content/visuals/surface_textures.h"
#include "engine/core/log.h"
#include "engine/core/noise.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace content {

namespace {

using engine::Color;
using engine::MeshBuilder;
using engine::Quat;
using engine::Vec3;

const Color kAsphalt{0.24f, 0.24f, 0.26f, 1.0f};
const Color kAsphaltDark{0.21f, 0.21f, 0.23f, 1.0f};
const Color kLine{0.92f, 0.92f, 0.9f, 1.0f};
const Color kKerbRed{0.8f, 0.12f, 0.1f, 1.0f};
const Color kConcrete{0.68f, 0.68f, 0.66f, 1.0f};
// The barriers' boards: not the kerbs' red and white, so a kerb reads as the road's own paint.
const Color kBoardBlue{0.12f, 0.3f, 0.7f, 1.0f};
const Color kBlack{0.08f, 0.08f, 0.09f, 1.0f};
const Color kLampGlow{0.85f, 0.8f, 0.6f, 1.0f};

// The track's own small generator: scenery must not draw from the race's shared random.
struct Dice {
  // This is the whole state, so a copy of a `Dice` replays the same draws; `DressTrack` relies on
  // that.
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but never reaching 1.
    // Code that turns a draw into an array index depends on this.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

// An FNV-1a hash with the seed mixed into its starting value. Reading the bytes as unsigned keeps
// characters above 127 from being sign-extended.
std::uint32_t Hash(const std::string& s, std::uint32_t seed) {
  std::uint32_t h = 2166136261u ^ seed;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Puts `mesh` on the object's renderer (made if missing) with a white material, so the
// mesh's own colours show. World-space pieces are moved into the object's space.
void Show(engine::SceneObject& object, std::shared_ptr<engine::Mesh> mesh, bool shadows,
          std::shared_ptr<engine::Texture2D> surface = nullptr) {
  // Vertices and normals are rewritten in place, so the mesh must be freshly built and not yet
  // used by another object.
  const engine::Transform& t = object.GetTransform();
  for (Vec3& v : mesh->vertices) v = t.InverseTransformPoint(v);
  for (Vec3& n : mesh->normals) n = t.InverseTransformDirection(n);
  auto* r = object.GetComponent<engine::MeshRenderer>();
  if (!r) r = &object.AddComponent<engine::MeshRenderer>();
  // Each call makes its own material, so a later change, such as the lamps' emission, stays on
  // this object. The mesh's name is read here, before the mesh is moved away below.
  auto material = engine::Material::Create(mesh->name);
  material->color = Color::White();
  material->mainTexture = std::move(surface);
  r->material = material;
  r->mesh = std::move(mesh);
  r->castShadows = shadows;
}

// Left and right offsets across the road at every sample, as the track builder made the edges.
struct Frame {
  Vec3 centre, right;
};
std::vector<Frame> Frames(const TrackBuild& track) {
  const auto& c = track.centreline;
  const size_t n = c.size();
  std::vector<Frame> out(n);
  // The direction at a sample runs from its previous to its next neighbour, and the indices wrap
  // because the track is a closed loop. Adding `n` before subtracting 1 avoids unsigned underflow:
  // with 100 samples, sample 0 uses 1 and 99.
  for (size_t k = 0; k < n; ++k) out[k] = {c[k], RightOf(Flat(c[(k + 1) % n] - c[(k + n - 1) % n]))};
  return out;
}

// A ribbon at lateral offsets a..b (right positive), `lift` above the road, over samples [from, to).
void Band(MeshBuilder& b, const std::vector<Frame>& f, size_t from, size_t to, float a, float bOff, float lift, Color c) {
  const size_t n = f.size();
  const Vec3 up{0, lift, 0};
  // Indices wrap, so `to` may equal or pass the sample count: with 100 samples, k = 99 joins the
  // last sample to the first.
  for (size_t k = from; k < to; ++k) {
    const Frame& p = f[k % n];
    const Frame& q = f[(k + 1) % n];
    // The corners go round from offset `a` to `bOff`. Callers sort the two with min and max, so
    // the quad faces the same way on both sides of the road.
    b.Quad(p.centre + p.right * a + up, q.centre + q.right * a + up, q.centre + q.right * bOff + up, p.centre + p.right * bOff + up, c);
  }
}

std::shared_ptr<engine::Mesh> RoadMesh(const TrackBuild& track, const TrackSetup& desc, const TrackScenery& scenery) {
  MeshBuilder b;
  const auto f = Frames(track);
  const size_t n = f.size();
  const float half = 0.5f * desc.roadWidth;
  // Metres between samples. The max keeps an empty centreline from dividing by zero.
  const float ds = track.length / static_cast<float>(std::max<size_t>(n, 1));
  // Asphalt in slightly varying lengths, so speed reads on a straight.
  for (size_t k = 0; k < n; ++k) Band(b, f, k, k + 1, -half, half, 0.0f, (k / 3) % 2 ? kAsphalt : kAsphaltDark);
  Band(b, f, 0, n, -half + 0.3f, -half + 0.55f, 0.012f, kLine);
  Band(b, f, 0, n, half - 0.55f, half - 0.3f, 0.012f, kLine);
  // Kerbs in red and white blocks: where the track file puts them, else on the inside
  // of every corner sharp enough.
  for (const Kerb& kerb : track.kerbs) {
    // A kerb reaches from its width inside the road's edge to 0.2 m outside it. With `half` 5 and
    // width 1, side 1 gives 4 to 5.2 and side -1 gives -5.2 to -4.
    const float s = static_cast<float>(kerb.side), a = s * (half - kerb.width), c = s * (half + 0.2f);
    // Metres along the track become sample indices, rounded to the nearest: at 2 m a sample, 31 m
    // gives 15.5 and so sample 16. A kerb whose end is not past its start draws nothing.
    const auto from = static_cast<size_t>(std::lround(kerb.from / std::max(ds, 0.1f)));
    const auto to = static_cast<size_t>(std::lround(kerb.to / std::max(ds, 0.1f)));
    for (size_t k = from; k < to; ++k) Band(b, f, k, k + 1, std::min(a, c), std::max(a, c), 0.02f, k % 2 ? kKerbRed : kLine);
  }
  for (size_t k = 0; k < n && track.kerbs.empty(); ++k) {
    const Vec3 in = Flat(f[k].centre - f[(k + n - 1) % n].centre), out = Flat(f[(k + 1) % n].centre - f[k].centre);
    // Dividing by the sample spacing makes this a turn per metre, so the threshold does not depend
    // on how densely the track is sampled.
    const float turn = engine::Angle(in, out) / std::max(ds, 0.1f);
    if (turn < scenery.kerbTurnRate) continue;
    // Turning from +z towards +x gives a positive y here, which is a right turn; the kerb then
    // goes on the right, the inside of the bend.
    const bool rightTurn = engine::Cross(in, out).y > 0.0f;
    const float s = rightTurn ? 1.0f : -1.0f;
    const float a = s * (half - 1.3f), c = s * (half + 0.2f);
    Band(b, f, k, k + 1, std::min(a, c), std::max(a, c), 0.02f, k % 2 ? kKerbRed : kLine);
  }
  // Start/finish: two rows of black and white squares across the road.
  const Vec3 dir = track.DirectionAt(0.0f), right = RightOf(dir), start = track.PointAt(0.0f) + Vec3{0, 0.018f, 0};
  const float sq = 0.75f;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; static_cast<float>(i) * sq < desc.roadWidth; ++i) {
      // The two rows cover 0.75 m before and 0.75 m after the start line. Across the road a square
      // begins wherever road is left, so a 12 m road takes exactly 16.
      const Vec3 o = start + right * (-half + static_cast<float>(i) * sq) + dir * (static_cast<float>(row) * sq - sq);
      b.Quad(o, o + dir * sq, o + dir * sq + right * sq, o + right * sq, (i + row) % 2 ? kBlack : kLine);
    }
  // Grid boxes: an open box of lines around each starting place.
  for (const GridSlot& g : track.grid) {
    const Vec3 fwd = g.rotation * Vec3::Forward(), side = g.rotation * Vec3::Right(), p = g.position + Vec3{0, 0.015f, 0};
    // The front bar lies 2.6 m ahead of the slot and the sides run 5 m back from it, ending 2.4 m
    // behind the slot, where the box stays open.
    const Vec3 front = p + fwd * 2.6f;
    auto line = [&](Vec3 a, Vec3 c, Vec3 across) { b.Quad(a - across, c - across, c + across, a + across, kLine); };
    line(front - side * 1.3f, front + side * 1.3f, fwd * 0.12f);
    line(front - side * 1.3f, front - side * 1.3f - fwd * 5.0f, side * 0.1f);
    line(front + side * 1.3f, front + side * 1.3f - fwd * 5.0f, side * 0.1f);
  }
  return b.Build("Road Surface");
}

std::shared_ptr<engine::Mesh> BarrierMesh(const engine::SceneObject& walls) {
  MeshBuilder b;
  int index = 0;
  for (const engine::Transform* t : walls.GetTransform().Children()) {
    const auto* box = t->GetSceneObject().GetComponent<engine::BoxCollider>();
    if (!box) continue;
    // The pose includes the wall's scale, so the collider's centre and size can be used as they
    // stand, in its local units.
    b.SetPose(t->Position(), t->Rotation(), t->LossyScale());
    const Vec3 c = box->Center(), s = box->Size();
    // Concrete fills the lower 76% of the wall, from -0.5 to 0.26 of its height about the centre,
    // and the boards fill the rest, from 0.26 to 0.5.
    b.Box(c - Vec3{0, 0.12f * s.y, 0}, {s.x, 0.76f * s.y, s.z}, kConcrete);
    // Boards along the top, in alternating blocks.
    const int blocks = std::max(1, static_cast<int>(s.z / 3.0f));
    // A length of 10 gives 3 equal blocks, and anything under 3 gives one. Adding `index` shifts
    // the colours from wall to wall, so a run of single-block walls still alternates.
    for (int i = 0; i < blocks; ++i) {
      const float z0 = -0.5f * s.z + s.z * static_cast<float>(i) / blocks, z1 = -0.5f * s.z + s.z * static_cast<float>(i + 1) / blocks;
      b.Box(c + Vec3{0, 0.38f * s.y, 0.5f * (z0 + z1)}, {s.x * 1.02f, 0.24f * s.y, z1 - z0}, (i + index) % 2 ? kBoardBlue : kLine);
    }
    ++index;
  }
  b.ResetPose();
  return b.Build("Barriers");
}

// What the land around the track is: sand in the canyon, paved quays at the harbour.
Surface GroundSurface(SceneryTheme theme) {
  switch (theme) {
    case SceneryTheme::Canyon: return Surface::Sand;
    case SceneryTheme::Harbour: return Surface::Concrete;
    case SceneryTheme::City:
    case SceneryTheme::Airfield: break;
  }
  return Surface::Grass;
}

// The two ends of the ground's colour blend; each cell takes a mix of them.
struct Palette {
  Color ground, groundAlt;
};
Palette PaletteFor(SceneryTheme theme) {
  switch (theme) {
    case SceneryTheme::Harbour: return {{0.4f, 0.42f, 0.4f, 1}, {0.34f, 0.37f, 0.35f, 1}};
    case SceneryTheme::Canyon: return {{0.7f, 0.5f, 0.32f, 1}, {0.62f, 0.42f, 0.27f, 1}};
    case SceneryTheme::Airfield: return {{0.42f, 0.56f, 0.3f, 1}, {0.36f, 0.5f, 0.26f, 1}};
    case SceneryTheme::City: break;
  }
  return {{0.3f, 0.48f, 0.24f, 1}, {0.26f, 0.42f, 0.21f, 1}};
}

std::shared_ptr<engine::Mesh> GroundMesh(const engine::MeshCollider& ground, SceneryTheme theme, std::uint32_t seed) {
  // The bounds start inside out, so the first vertex sets both corners. The collider gives only
  // the extent: the ground is drawn flat at its lowest point.
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  const engine::Transform& t = ground.GetTransform();
  for (const Vec3& v : ground.Vertices()) {
    const Vec3 w = t.TransformPoint(v);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  }
  const Palette p = PaletteFor(theme);
  MeshBuilder b;
  constexpr int kCells = 28;
  // Shifts the noise pattern from track to track. The remainder keeps the offset below 97, so the
  // small steps added to it are not lost in float rounding.
  const float ox = static_cast<float>(seed % 97);
  // Far beyond the ground's edge too, so the horizon is land, not sky under the fog.
  const float margin = 600.0f;
  // This sheet lies 2 cm under the cells, so they cover it inside the ground's bounds.
  b.Quad({lo.x - margin, lo.y - 0.02f, lo.z - margin}, {lo.x - margin, lo.y - 0.02f, hi.z + margin},
         {hi.x + margin, lo.y - 0.02f, hi.z + margin}, {hi.x + margin, lo.y - 0.02f, lo.z - margin}, p.groundAlt);
  for (int i = 0; i < kCells; ++i)
    for (int j = 0; j < kCells; ++j) {
      const float x0 = engine::Lerp(lo.x, hi.x, static_cast<float>(i) / kCells), x1 = engine::Lerp(lo.x, hi.x, static_cast<float>(i + 1) / kCells);
      const float z0 = engine::Lerp(lo.z, hi.z, static_cast<float>(j) / kCells), z1 = engine::Lerp(lo.z, hi.z, static_cast<float>(j + 1) / kCells);
      // The noise moves 0.35 per cell, so neighbouring cells get similar shades and patches spread
      // over several cells.
      const float k = engine::PerlinNoise(ox + static_cast<float>(i) * 0.35f, static_cast<float>(j) * 0.35f);
      b.Quad({x0, lo.y, z0}, {x0, lo.y, z1}, {x1, lo.y, z1}, {x1, lo.y, z0}, engine::Lerp(p.groundAlt, p.ground, k));
    }
  return b.Build("Ground");
}

// Nearest distance from p to the road's centreline, in the ground plane.
float DistanceToLine(const TrackBuild& track, Vec3 p) {
  // Measures to the samples, not to the segments between them, so the result can be slightly long:
  // 10 m from a line with samples 2 m apart it is at most about 5 cm over. An empty centreline
  // gives 1e30.
  float best = 1e30f;
  for (const Vec3& c : track.centreline) best = std::min(best, (Flat(p - c)).Length());
  return best;
}

// For size 1 the lower cone reaches from 1 to 3.4 m and the upper one from 2.2 to 4 m, so they
// overlap. The tree is placed by `at` alone and needs a builder whose pose is reset.
void Tree(MeshBuilder& b, Vec3 at, float size, Color leaves) {
  b.CylinderY(at, 0.18f * size, 1.4f * size, 5, {0.36f, 0.24f, 0.14f, 1});
  b.ConeY(at + Vec3{0, 1.0f * size, 0}, 1.3f * size, 2.4f * size, 7, leaves);
  b.ConeY(at + Vec3{0, 2.2f * size, 0}, 0.95f * size, 1.8f * size, 7, leaves * 1.1f);
}

void Building(MeshBuilder& b, Vec3 at, float yaw, Vec3 size, Color wall, Dice& dice) {
  b.SetPose(at, Quat::Euler(0, yaw, 0));
  b.Box({0, 0.5f * size.y, 0}, size, wall);
  // Rows of windows as dark bands on every side.
  const Color glass{0.16f, 0.2f, 0.26f, 1};
  // A window row is added every 3 m while its top stays below the roof: a building 8 m high gets
  // rows at 2 and 5 m.
  for (float y = 2.0f; y + 1.0f < size.y; y += 3.0f) {
    // Two crossing boxes make one row. Each stands 2 cm out of one pair of walls and covers 90% of
    // their length, which leaves plain corners.
    b.Box({0, y + 0.6f, 0}, {size.x + 0.04f, 1.0f, size.z * 0.9f}, glass);
    b.Box({0, y + 0.6f, 0}, {size.x * 0.9f, 1.0f, size.z + 0.04f}, glass);
  }
  if (dice.Next() < 0.5f) b.Box({size.x * 0.2f, size.y + 0.6f, 0}, {2.0f, 1.2f, 2.0f}, wall * 0.8f);
  b.ResetPose();
}

// The stand faces its local +z, with steps rising towards -z. Colours are drawn only for taken
// seats, so the number of draws varies, and the braces fix the order of the three colour draws.
void Stand(MeshBuilder& b, Vec3 at, float yaw, float length, Dice& dice) {
  b.SetPose(at, Quat::Euler(0, yaw, 0));
  for (int step = 0; step < 5; ++step) {
    // Step tops rise from 0.5 to 3.3 m while the steps move back from 0 to -4.8 m. The roof, from
    // 1.1 to -5.9 m, covers them all.
    const float y = 0.5f + 0.7f * static_cast<float>(step), z = -1.2f * static_cast<float>(step);
    b.Box({0, 0.5f * y, z}, {length, y, 1.2f}, kConcrete);
    // The crowd: coloured dots along each step.
    for (float x = -0.5f * length + 0.6f; x < 0.5f * length - 0.4f; x += 0.9f)
      if (dice.Next() < 0.7f)
        b.Box({x, y + 0.35f, z + 0.1f}, {0.45f, 0.7f, 0.4f},
              Color{dice.Range(0.2f, 1.0f), dice.Range(0.2f, 1.0f), dice.Range(0.2f, 1.0f), 1});
  }
  b.Box({0, 4.9f, -2.4f}, {length + 0.4f, 0.15f, 7.0f}, {0.85f, 0.85f, 0.88f, 1});
  b.ResetPose();
}

// The start lamps' row on the gantry: its height above the line and the lamps' spacing.
constexpr float kLampHeight = 6.0f;
// Shared by the board in `Gantry` and the row in `BuildStartLamps`. The board is 5.4 m wide,
// enough for five lamps of 0.75 m, which cover 4.75 m; more lamps need a wider board.
constexpr float kLampSpacing = 1.0f;

void Gantry(MeshBuilder& b, const TrackBuild& track, const TrackSetup& desc) {
  const Vec3 dir = track.DirectionAt(0.0f), right = RightOf(dir), c = track.PointAt(0.0f);
  // The posts stand outside the barriers: with a 12 m road and walls 0.5 m thick `span` is 7.1,
  // and a post's inner face is 0.35 m beyond the wall.
  const float span = 0.5f * desc.roadWidth + desc.wallThickness + 0.6f;
  // A yaw of 0 faces +z, hence x before z: a track that starts along +x gives 90 degrees.
  const float yaw = std::atan2(dir.x, dir.z) * engine::kRad2Deg;
  b.SetPose(c, Quat::Euler(0, yaw, 0));
  for (float s : {-1.0f, 1.0f}) b.Box({s * span, 3.2f, 0}, {0.5f, 6.4f, 0.5f}, {0.3f, 0.3f, 0.33f, 1});
  b.Box({0, 6.0f, 0}, {2 * span + 0.5f, 0.9f, 0.6f}, {0.15f, 0.15f, 0.17f, 1});
  // A chequered banner on both faces of the beam, and the start lamps above it.
  const int squares = static_cast<int>(2 * span / 0.8f);
  // The count is cut to whole squares, 17 for a span of 7.1. They are 0.64 m deep against the
  // beam's 0.6, so the banner stands 2 cm out on both faces.
  for (int i = 0; i < squares; ++i)
    for (int row = 0; row < 2; ++row) {
      const float x = -span + 0.4f + 0.8f * static_cast<float>(i);
      b.Box({x, 5.8f + 0.4f * static_cast<float>(row), 0}, {0.8f, 0.4f, 0.64f}, (i + row) % 2 ? kBlack : kLine);
    }
  // The lamp board on the beam's face toward the grid; the lamps are objects of the race.
  b.Box({0, kLampHeight, -0.42f}, {kLampSpacing * 5.0f + 0.4f, 1.1f, 0.2f}, kBlack);
  b.ResetPose();
  (void)right;
}

// One trackside object of a kind ("tree", "building", ...) at `at`, facing `yaw`; returns
// its footprint radius in metres, or a negative value for a kind we do not draw. What
// shines (a light's lamp) goes into `glow` when given.
float Piece(MeshBuilder& b, std::string_view kind, SceneryTheme theme, Vec3 at, float yaw, Dice& dice, MeshBuilder* glow = nullptr) {
  // The first three kinds return early because their helpers take the place themselves. The rest
  // are drawn in local coordinates under the pose set below. Every way out leaves the pose of `b`
  // reset, as the next tree needs.
  if (kind == "tree") {
    const bool airfield = theme == SceneryTheme::Airfield;
    Tree(b, at, airfield ? dice.Range(0.8f, 1.2f) : dice.Range(0.9f, 1.5f),
         airfield ? Color{0.25f, 0.42f, 0.2f, 1} : Color{0.2f, 0.45f, 0.18f, 1});
    return 2.0f;
  }
  if (kind == "building") {
    const Color walls[] = {{0.75f, 0.7f, 0.62f, 1}, {0.6f, 0.63f, 0.7f, 1}, {0.8f, 0.55f, 0.45f, 1}, {0.85f, 0.85f, 0.82f, 1}};
    // A draw is below 1, so the product stays below 3.99 and the index is 0 to 3.
    Building(b, at, yaw, {dice.Range(8, 16), dice.Range(8, 30), dice.Range(8, 16)}, walls[static_cast<int>(dice.Next() * 3.99f)], dice);
    return 11.0f;
  }
  if (kind == "stand") {
    Stand(b, at, yaw, 26.0f, dice);
    return 14.0f;
  }
  b.SetPose(at, Quat::Euler(0, yaw, 0));
  // Stays negative when no branch below matches, which is how the caller learns that the kind is
  // unknown.
  float radius = -1.0f;
  if (kind == "crane") {
    const Color crane{0.95f, 0.75f, 0.1f, 1};
    for (float x : {-3.0f, 3.0f})
      for (float z : {-3.0f, 3.0f}) b.Box({x, 9, z}, {0.6f, 18, 0.6f}, crane);
    // The boom reaches from -11 to 19 m along z at a height of 18.5 m. The radius counts only the
    // legs, so the boom may hang over what stands nearby.
    b.Box({0, 18.5f, 4}, {1.2f, 1.2f, 30}, crane);
    radius = 6.0f;
  } else if (kind == "container") {
    const Color boxes[] = {{0.75f, 0.2f, 0.15f, 1}, {0.15f, 0.35f, 0.7f, 1}, {0.9f, 0.5f, 0.1f, 1}, {0.2f, 0.55f, 0.3f, 1}};
    // Gives one, two or three containers, each 2.6 m high, with a colour drawn for each.
    const int stack = 1 + static_cast<int>(dice.Next() * 3.0f);
    for (int i = 0; i < stack; ++i) b.Box({0, 1.3f + 2.6f * static_cast<float>(i), 0}, {2.4f, 2.6f, 6.0f}, boxes[static_cast<int>(dice.Next() * 3.99f)]);
    radius = 4.0f;
  } else if (kind == "rock") {
    const float s = dice.Range(2.0f, 9.0f);
    b.Tapered({0, 0.5f * s, 0}, {s * 1.4f, s, s * 1.2f}, {s * 0.7f, s, s * 0.5f}, 0.2f * s, {0.6f, 0.36f, 0.22f, 1});
    radius = s;
  } else if (kind == "cactus") {
    b.CylinderY({0, 0, 0}, 0.35f, 3.2f, 6, {0.3f, 0.5f, 0.25f, 1});
    b.CylinderY({0.5f, 1.4f, 0}, 0.22f, 1.2f, 6, {0.3f, 0.5f, 0.25f, 1});
    radius = 1.5f;
  } else if (kind == "hangar") {
    b.Box({0, 4, 0}, {24, 8, 18}, {0.62f, 0.64f, 0.66f, 1});
    b.Tapered({0, 8.9f, 0}, {24, 1.8f, 18}, {24, 1.8f, 6}, 0, {0.5f, 0.52f, 0.55f, 1});
    b.Box({0, 3.2f, 9.02f}, {16, 6.4f, 0.1f}, {0.3f, 0.32f, 0.35f, 1});
    radius = 16.0f;
  } else if (kind == "tank") {
    b.CylinderY({0, 0, 0}, 2.8f, 4.0f, 10, {0.85f, 0.85f, 0.82f, 1});
    radius = 3.5f;
  } else if (kind == "tower") {
    b.Box({0, 6, 0}, {3.0f, 12, 3.0f}, {0.82f, 0.8f, 0.76f, 1});
    b.Box({0, 13, 0}, {5.0f, 2.6f, 5.0f}, {0.16f, 0.2f, 0.26f, 1});
    b.Box({0, 14.5f, 0}, {5.4f, 0.4f, 5.4f}, {0.82f, 0.8f, 0.76f, 1});
    radius = 3.0f;
  } else if (kind == "light") {
    b.CylinderY({0, 0, 0}, 0.12f, 7.0f, 5, {0.45f, 0.45f, 0.48f, 1});
    b.Box({0, 7.15f, 0}, {0.6f, 0.12f, 1.3f}, {0.45f, 0.45f, 0.48f, 1});
    MeshBuilder& lamp = glow ? *glow : b;
    lamp.SetPose(at, Quat::Euler(0, yaw, 0));
    lamp.Box({0, 7.0f, 0}, {0.5f, 0.18f, 1.2f}, {0.95f, 0.93f, 0.8f, 1});
    lamp.ResetPose();
    // Without `glow`, `lamp` is `b` itself and the reset above has cleared its pose, so it is set
    // again here.
    b.SetPose(at, Quat::Euler(0, yaw, 0));
    radius = 0.5f;
  } else if (kind == "tyres") {
    for (int i = 0; i < 3; ++i) b.CylinderY({0, 0.3f * static_cast<float>(i), 0}, 0.45f, 0.3f, 8, i % 2 ? kLine : kBlack);
    radius = 0.6f;
  }
  b.ResetPose();
  return radius;
}

// A trackside object of the theme, for tracks whose file places none.
float Prop(MeshBuilder& b, SceneryTheme theme, Vec3 at, float yaw, Dice& dice) {
  // A single draw picks the kind, compared with rising limits: at the airfield 0.1 gives a hangar,
  // 0.25 a tank and 0.5 a tree. No glow builder is passed on, as none of these kinds shines.
  const float pick = dice.Next();
  const char* kind = "tree";
  switch (theme) {
    case SceneryTheme::City: kind = pick < 0.45f ? "tree" : "building"; break;
    case SceneryTheme::Harbour: kind = pick < 0.15f ? "crane" : "container"; break;
    case SceneryTheme::Canyon: kind = pick < 0.7f ? "rock" : "cactus"; break;
    case SceneryTheme::Airfield: kind = pick < 0.2f ? "hangar" : pick < 0.3f ? "tank" : "tree"; break;
  }
  return Piece(b, kind, theme, at, yaw, dice);
}

}  // namespace

// Harbour has the closest fog, from 50 to 360 m, and Airfield the farthest, from 80 to 520 m. City
// takes the values after the switch.
SceneryLight LightFor(SceneryTheme theme) {
  switch (theme) {
    case SceneryTheme::Harbour: return {{0.36f, 0.5f, 0.68f, 1}, {0.7f, 0.76f, 0.82f, 1}, {0.3f, 0.32f, 0.36f, 1}, 50.0f, 360.0f};
    case SceneryTheme::Canyon: return {{0.34f, 0.55f, 0.85f, 1}, {0.88f, 0.76f, 0.62f, 1}, {0.34f, 0.3f, 0.27f, 1}, 70.0f, 480.0f};
    case SceneryTheme::Airfield: return {{0.3f, 0.52f, 0.86f, 1}, {0.78f, 0.84f, 0.9f, 1}, {0.3f, 0.32f, 0.34f, 1}, 80.0f, 520.0f};
    case SceneryTheme::City: break;
  }
  return {{0.28f, 0.48f, 0.8f, 1}, {0.74f, 0.8f, 0.88f, 1}, {0.3f, 0.31f, 0.34f, 1}, 60.0f, 420.0f};
}

TrackScenery SceneryForTrack(const TrackSetup& desc) {
  TrackScenery s;
  auto has = [&](const char* word) { return desc.name.find(word) != std::string::npos; };
  // The search is case-sensitive and the first match wins, so a name with both Harbour and Canyon
  // in it is a harbour. A name with none of the words is a city.
  s.theme = has("Harbour") ? SceneryTheme::Harbour : has("Canyon") ? SceneryTheme::Canyon
          : has("Airfield") ? SceneryTheme::Airfield : SceneryTheme::City;
  s.seed = Hash(desc.name, 7u);
  return s;
}

void AddSceneLight(engine::Scene& scene, const SceneryLight& light, engine::Camera* camera) {
  engine::SceneObject& sun = scene.CreateObject("Sun");
  // Afternoon sun from behind the start, high enough that shadows stay short.
  sun.GetTransform().SetRotation(Quat::Euler(52.0f, -35.0f, 0.0f));
  sun.AddComponent<engine::Light>();
  // The fog and ambient settings belong to the runtime, not to the scene, so a later call for
  // another scene replaces them.
  auto& rs = scene.GetRuntime().Service<engine::RenderSettings>();
  rs.fogColor = light.fog;
  rs.fogMode = engine::FogMode::Linear;
  rs.fogStartDistance = light.fogStart;
  rs.fogEndDistance = light.fogEnd;
  rs.ambientLight = light.ambient;
  if (camera) {
    camera->backgroundColor = light.sky;
    // The far plane is only ever raised, to at least 200 m past the end of the fog, so objects are
    // fully fogged before they are clipped.
    camera->farClip = std::max(camera->farClip, light.fogEnd + 200.0f);
  }
}

// Does nothing when the root is gone or the centreline has fewer than three samples, too few for a
// loop. All random choices below share one `Dice`, so an added or removed draw changes everything
// placed after it.
void DressTrack(const TrackBuild& track, const TrackSetup& desc, const TrackScenery& scenery) {
  engine::SceneObject* root = track.root.Get();
  if (!root || track.centreline.size() < 3) return;
  engine::Runtime::BuildScope scope(root->GetScene().GetRuntime());
  // The name is hashed again with the scenery's seed, so a different seed gives the same track
  // another layout.
  Dice dice{Hash(desc.name, scenery.seed)};

  if (engine::SceneObject* road = track.road.Get()) Show(*road, RoadMesh(track, desc, scenery), false, SurfaceTexture(Surface::Asphalt));
  if (engine::SceneObject* walls = track.walls.Get()) Show(*walls, BarrierMesh(*walls), true, SurfaceTexture(Surface::Concrete));
  // The ground needs its mesh collider for the extent and is left undressed without one. Passing
  // `dice.state` as the seed takes no draw.
  if (engine::SceneObject* ground = track.ground.Get())
    if (const auto* collider = ground->GetComponent<engine::MeshCollider>())
      Show(*ground, GroundMesh(*collider, scenery.theme, dice.state), false, SurfaceTexture(GroundSurface(scenery.theme)));

  // Lamp heads are gathered apart from the rest because they need a glowing material, and each
  // mesh gets just one.
  MeshBuilder b, lamps;
  Gantry(b, track, desc);
  const float half = 0.5f * desc.roadWidth + desc.wallThickness;
  // Stands face the start line from both sides.
  // The track file's objects where it puts them; a track whose file places none gets
  // stands by the start and the theme's objects scattered from its seed.
  for (const TracksideObject& o : track.objects) {
    const Vec3 along = o.rotation * Vec3::Forward();
    float yaw = std::atan2(along.x, along.z) * engine::kRad2Deg;
    // For an object along +z on the right, -90 degrees turns the stand's front to -x, back across
    // the road.
    if (o.kind == "stand") yaw += o.side == TrackSide::Right ? -90.0f : 90.0f;  // the crowd faces the road
    // Objects from the track file are drawn where they are placed, without a test of their
    // distance to the road.
    if (Piece(b, o.kind, scenery.theme, o.position, yaw, dice, &lamps) < 0.0f)
      engine::Log::Error("Track " + desc.name + ": trackside object \"" + o.kind + "\" is of no known kind, left out");
  }
  const Vec3 dir = track.DirectionAt(0.0f), right = RightOf(dir);
  const float yaw = std::atan2(dir.x, dir.z) * engine::kRad2Deg;
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 at = track.PointAt(25.0f) + right * (side * (half + 5.0f));
    // Another stretch of the loop can pass close to this spot, so the distance is checked against
    // the whole centreline and the stand is dropped if the road is too near.
    if (track.objects.empty() && DistanceToLine(track, at) > half + 3.0f) Stand(b, at, yaw + (side > 0 ? -90.0f : 90.0f), 30.0f, dice);
  }
  for (int i = 0; i < scenery.objects && track.objects.empty(); ++i) {
    const float s = dice.Range(0.0f, track.length);
    const float side = dice.Next() < 0.5f ? -1.0f : 1.0f;
    // Measured from the centreline: with `half` at 6.5 objects land 12.5 to 51.5 m out.
    const float away = half + dice.Range(6.0f, 45.0f);
    const Vec3 at = track.PointAt(s) + RightOf(track.DirectionAt(s)) * (side * away);
    const float facing = std::atan2(track.DirectionAt(s).x, track.DirectionAt(s).z) * engine::kRad2Deg;
    // Try the object in a scratch builder; keep it only if it stands clear of the road.
    const Dice before = dice;
    MeshBuilder piece;
    const float radius = Prop(piece, scenery.theme, at, facing, dice);
    // The needed distance grows with the object: with `half` at 6.5 a hangar of radius 16 must be
    // 24.5 m away. A refused spot is not tried again, so fewer than `scenery.objects` may appear.
    if (DistanceToLine(track, at) < half + 2.0f + radius) continue;
    // The replay runs on a copy, so `dice` moves on only by the trial's draws, whether the object
    // is kept or not.
    Dice again = before;
    Prop(b, scenery.theme, at, facing, again);
  }
  engine::SceneObject& dressing = root->GetScene().CreateObject("Scenery", &root->GetTransform());
  Show(dressing, b.Build("Scenery"), true);
  // The lights' lamps glow: lit from within, they read in shadow and in dim light alike.
  if (lamps.TriangleCount() > 0) {
    engine::SceneObject& glowing = root->GetScene().CreateObject("Lamps", &dressing.GetTransform());
    Show(glowing, lamps.Build("Lamp Heads"), false);
    // Has to follow `Show`, which creates the renderer and the material that is changed here.
    glowing.GetComponent<engine::MeshRenderer>()->material->SetColor("_EmissionColor", kLampGlow);
  }
}

// Returns one handle per lamp, from left to right as seen from the grid, or none when the track is
// unusable. All the lamps start on the same `off` material, so light one by giving its renderer
// another material; changing `off` itself would change them all.
std::vector<engine::Handle<engine::MeshRenderer>> BuildStartLamps(const TrackBuild& track, int count,
                                                                  const std::shared_ptr<engine::Material>& off) {
  std::vector<engine::Handle<engine::MeshRenderer>> lamps;
  engine::SceneObject* root = track.root.Get();
  if (!root || track.centreline.size() < 3) return lamps;
  // Built once around its own origin and used by every lamp. It does not go through `Show`, which
  // would rewrite its vertices.
  static const std::shared_ptr<engine::Mesh> lens = [] {
    MeshBuilder b;
    b.Box(Vec3::Zero(), {0.75f, 0.75f, 0.12f}, Color::White());
    return b.Build("Start Lamp");
  }();
  const Vec3 dir = track.DirectionAt(0.0f);
  const Quat facing = Quat::Euler(0, std::atan2(dir.x, dir.z) * engine::kRad2Deg, 0);
  // The grid is on the row's -z side. The board's face is at -0.42 - 0.1 = -0.52, and a lens 0.12
  // thick centred at -0.58 touches it with its back. Moving the board in `Gantry` means moving
  // this row too.
  engine::SceneObject& row = root->GetScene().CreateObject("Start Lamps", &root->GetTransform());
  // On the board's face toward the grid.
  row.GetTransform().SetPositionAndRotation(track.PointAt(0.0f) + facing * Vec3{0, kLampHeight, -0.58f}, facing);
  for (int k = 0; k < count; ++k) {
    engine::SceneObject& lamp = root->GetScene().CreateObject("Start Lamp " + std::to_string(k + 1), &row.GetTransform());
    // Centres the row on the track: five lamps stand at -2, -1, 0, 1 and 2 m.
    lamp.GetTransform().SetLocalPosition({(static_cast<float>(k) - 0.5f * static_cast<float>(count - 1)) * kLampSpacing, 0, 0});
    auto& r = lamp.AddComponent<engine::MeshRenderer>();
    r.mesh = lens;
    r.material = off;
    r.castShadows = false;
    lamps.emplace_back(r);
  }
  return lamps;
}

}  // namespace content

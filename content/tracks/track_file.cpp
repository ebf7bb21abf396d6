#include "content/tracks/track_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/data_fields.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace content {

namespace {

using Json = nlohmann::json;
using engine::Vec2;
using engine::Vec3;

constexpr const char* kTracksFolder = "tracks";
constexpr float kBankBlend = 25.0f;  // metres over which banking fades in and out of a corner

struct Corner {
  Vec2 at;
  float radius = 20.0f;
  float height = 0.0f;
  float bank = 0.0f;  // degrees toward the inside of the corner
  bool kerbInside = false, kerbOutside = false;
};

// Cumulative arc length of a closed loop at each point (size n + 1).
std::vector<float> Cumulative(const std::vector<Vec3>& loop) {
  std::vector<float> c(loop.size() + 1, 0.0f);
  for (size_t i = 0; i < loop.size(); ++i) c[i + 1] = c[i] + engine::Distance(loop[i], loop[(i + 1) % loop.size()]);
  return c;
}

// Forward distance from a to b around a loop of that length.
float Ahead(float a, float b, float length) {
  float d = std::fmod(b - a, length);
  return d < 0.0f ? d + length : d;
}

// Builds centreline, heights, banking and kerbs from the corners.
void Shape(const std::vector<Corner>& corners, float step, TrackSetup& desc,
           std::vector<float>& cornerMid, std::vector<float>& turns) {
  const size_t n = corners.size();
  std::vector<Vec2> at(n);
  std::vector<float> radii(n);
  for (size_t i = 0; i < n; ++i) at[i] = corners[i].at, radii[i] = corners[i].radius;
  std::vector<int> cornerOf;
  desc.centreline = RoundedPolygon(at, radii, step, &cornerOf);
  const std::vector<float> cum = Cumulative(desc.centreline);
  const float length = cum.back();
  const size_t m = desc.centreline.size();

  // Each corner's arc: first and last point on it (a corner without an arc is its own point).
  std::vector<float> from(n, -1.0f), to(n, -1.0f);
  for (size_t k = 0; k < m; ++k) {
    int c = cornerOf[k];
    if (c < 0) continue;
    if (from[static_cast<size_t>(c)] < 0.0f) from[static_cast<size_t>(c)] = cum[k];
    to[static_cast<size_t>(c)] = cum[k];
  }
  // A corner too straight for an arc is its own one point, which cornerOf names.
  cornerMid.assign(n, 0.0f);
  turns.assign(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = at[(i + n - 1) % n], here = at[i], next = at[(i + 1) % n];
    float yawIn = std::atan2(here.x - prev.x, here.y - prev.y), yawOut = std::atan2(next.x - here.x, next.y - here.y);
    turns[i] = engine::DeltaAngle(yawIn * engine::kRad2Deg, yawOut * engine::kRad2Deg);
    cornerMid[i] = 0.5f * (from[i] + to[i]);
  }

  // Height: smooth steps from one corner's middle to the next. The corner behind a
  // point is the highest-numbered one whose middle it has passed: the points go round
  // in order, so one sweep over the corners by their middles finds each.
  std::vector<size_t> byMid(n);
  for (size_t i = 0; i < n; ++i) byMid[i] = i;
  std::stable_sort(byMid.begin(), byMid.end(), [&](size_t x, size_t y) { return cornerMid[x] < cornerMid[y]; });
  size_t passed = 0;
  long behind = -1;  // the highest corner passed so far
  for (size_t k = 0; k < m; ++k) {
    const float s = cum[k];
    while (passed < n && cornerMid[byMid[passed]] <= s) behind = std::max(behind, static_cast<long>(byMid[passed++]));
    size_t a = behind < 0 ? n - 1 : static_cast<size_t>(behind);
    size_t b = (a + 1) % n;
    float span = Ahead(cornerMid[a], cornerMid[b], length);
    float t = span > 0.0f ? Ahead(cornerMid[a], s, length) / span : 0.0f;
    t = t * t * (3.0f - 2.0f * t);
    desc.centreline[k].y = corners[a].height + (corners[b].height - corners[a].height) * t;
  }

  // Banking: full over the corner's arc, fading over kBankBlend either side; positive
  // lowers the right edge, so a right-hand corner gets a positive bank.
  desc.banking.assign(m, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    if (corners[i].bank == 0.0f || turns[i] == 0.0f) continue;
    const float signedBank = corners[i].bank * (turns[i] > 0.0f ? 1.0f : -1.0f);
    const float arc = Ahead(from[i], to[i], length);
    // Only the points from the fade-in to the end of the fade-out: round from the first.
    const float fadeIn = from[i] - kBankBlend;
    const float start = fadeIn - length * std::floor(fadeIn / length);
    const size_t first = static_cast<size_t>(std::lower_bound(cum.begin(), cum.begin() + static_cast<long>(m), start) - cum.begin());
    for (size_t j = 0; j < m; ++j) {
      const size_t k = (first + j) % m;
      float into = Ahead(fadeIn, cum[k], length);  // metres since the fade-in began
      if (j > 0 && into >= 2.0f * kBankBlend + arc) break;
      float w = 0.0f;
      if (into < kBankBlend) w = into / kBankBlend;
      else if (into <= kBankBlend + arc) w = 1.0f;
      else if (into < 2.0f * kBankBlend + arc) w = (2.0f * kBankBlend + arc - into) / kBankBlend;
      if (std::fabs(signedBank * w) > std::fabs(desc.banking[k])) desc.banking[k] = signedBank * w;
    }
  }

  // Kerbs over each corner's arc and a few metres either side.
  for (size_t i = 0; i < n; ++i) {
    if (turns[i] == 0.0f) continue;
    const TrackSide inside = turns[i] > 0.0f ? TrackSide::Right : TrackSide::Left;
    const TrackSide outside = inside == TrackSide::Right ? TrackSide::Left : TrackSide::Right;
    const float a = from[i] - 4.0f, b = from[i] + Ahead(from[i], to[i], length) + 4.0f;
    if (corners[i].kerbInside) desc.kerbs.push_back({a, b, inside});
    if (corners[i].kerbOutside) desc.kerbs.push_back({a, b, outside});
  }
}

bool ReadSide(const Json& v, TrackSide& side, float turn) {
  if (!v.is_string()) return false;
  std::string s = v.get<std::string>();
  const TrackSide inside = turn > 0.0f ? TrackSide::Right : TrackSide::Left;
  if (s == "left") side = TrackSide::Left;
  else if (s == "right") side = TrackSide::Right;
  else if (s == "inside") side = inside;
  else if (s == "outside") side = inside == TrackSide::Right ? TrackSide::Left : TrackSide::Right;
  else return false;
  return true;
}

}  // namespace

float LoopLength(const std::vector<Vec3>& loop) { return Cumulative(loop).back(); }

std::string LengthText(float metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f km", static_cast<double>(metres) / 1000.0);
  return text;
}

TrackSetup FallbackTrack() {
  const Vec2 corners[] = {{0, -60}, {0, 60}, {200, 60}, {200, -60}};
  TrackSetup desc;
  desc.name = "Fallback Loop";
  desc.centreline = RoundedPolygon(corners, 25.0f, 1.0f);
  return desc;
}

TrackFile TrackFromJson(std::string_view fileName, std::string_view text) {
  TrackFile out;
  const engine::DataFields r("Track file", std::string(fileName));
  auto fallback = [&](const std::string& why) {
    r.Say(why + ", using the fallback loop");
    out.desc = FallbackTrack();
    return out;
  };
  const std::optional<Json> parsed = r.Parse(text, "using the fallback loop");
  if (!parsed) {
    out.desc = FallbackTrack();
    return out;
  }
  const Json& doc = *parsed;
  TrackSetup& desc = out.desc;
  r.String(doc, "name", desc.name);
  r.String(doc, "character", out.character);
  r.Number(doc, "width", desc.roadWidth, 6.0f, 40.0f);
  r.Number(doc, "wallHeight", desc.wallHeight, 0.3f, 10.0f);
  r.Number(doc, "startOffset", desc.startOffset, -1e5f, 1e5f);
  if (auto g = doc.find("grid"); g != doc.end() && g->is_object()) {
    r.Int(*g, "grid.columns", desc.gridColumns, 1, 4);
    r.Number(*g, "grid.rowSpacing", desc.gridRowSpacing, 5.0f, 30.0f);
    r.Number(*g, "grid.firstOffset", desc.gridFirstOffset, 2.0f, 50.0f);
    r.Number(*g, "grid.lateral", desc.gridLateralOffset, 0.0f, 0.5f * desc.roadWidth - 1.5f);
  }

  std::vector<Corner> corners;
  const Json* points = r.List(doc, "points", 0, kMaxLoopCorners, /*required=*/true);
  if (!points) {  // said by the reader, which names the field
    out.desc = FallbackTrack();
    return out;
  }
  corners.reserve(points->size());
  for (size_t i = 0; i < points->size(); ++i) {
    const Json& p = (*points)[i];
    const std::string where = "points[" + std::to_string(i) + "].";
    Corner c;
    if (!p.is_object() || !p.contains("x") || !p.contains("z") ||
        !r.NumberValue(p["x"], where + "x", c.at.x, -kMaxCoordinate, kMaxCoordinate) ||
        !r.NumberValue(p["z"], where + "z", c.at.y, -kMaxCoordinate, kMaxCoordinate)) {
      r.Say(": " + where + " has no usable x and z, left out");
      continue;
    }
    r.Number(p, where + "radius", c.radius, 3.0f, 1000.0f);
    r.Number(p, where + "y", c.height, -500.0f, 500.0f);
    r.Number(p, where + "bank", c.bank, 0.0f, 20.0f);
    std::string kerb;
    r.String(p, where + "kerb", kerb);
    c.kerbInside = kerb == "inside" || kerb == "both";
    c.kerbOutside = kerb == "outside" || kerb == "both";
    if (!kerb.empty() && !c.kerbInside && !c.kerbOutside) r.Bad(where + "kerb", "is not inside, outside or both");
    corners.push_back(c);
  }
  if (corners.size() < 3) return fallback("has fewer than three usable points");
  {
    std::vector<Vec2> at(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) at[i] = corners[i].at;
    if (std::string why; !CheckLoop(at, why)) return fallback(why);
  }

  std::vector<float> cornerMid, turns;
  Shape(corners, 1.0f, desc, cornerMid, turns);
  const float length = LoopLength(desc.centreline);

  if (auto pit = doc.find("pit"); pit != doc.end() && pit->is_object()) {
    if (auto side = pit->find("side"); side != pit->end() && !ReadSide(*side, desc.pit.side, 0.0f))
      r.Bad("pit.side", "is not left or right");
    r.Number(*pit, "pit.from", desc.pit.from, -length, length);
    r.Number(*pit, "pit.length", desc.pit.length, 10.0f, 0.5f * length);
    r.Int(*pit, "pit.boxes", desc.pit.boxes, 0, 64);
  }

  // Trackside objects in rows: at a corner's middle or an arc length from the start line.
  if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array()) {
    for (size_t i = 0; i < objects->size(); ++i) {
      const Json& o = (*objects)[i];
      const std::string where = "objects[" + std::to_string(i) + "].";
      if (!o.is_object()) continue;
      TracksideSetup item;
      r.String(o, where + "kind", item.kind);
      int corner = -1, count = 1;
      float at = 0.0f, spacing = 10.0f;
      r.Int(o, where + "corner", corner, -1, static_cast<int>(corners.size()) - 1);
      r.Number(o, where + "at", at, -length, length);
      r.Number(o, where + "offset", item.offset, 0.0f, 500.0f);
      r.Int(o, where + "count", count, 1, 200);
      r.Number(o, where + "spacing", spacing, 0.0f, 500.0f);
      if (item.kind.empty()) {
        r.Say(": " + where + " has no kind, left out");
        continue;
      }
      const float turn = corner >= 0 ? turns[static_cast<size_t>(corner)] : 0.0f;
      if (auto side = o.find("side"); side != o.end() && !ReadSide(*side, item.side, turn))
        r.Bad(where + "side", "is not left, right, inside or outside");
      // A row is centred on its corner; one from an arc length starts there.
      float first = corner >= 0 ? cornerMid[static_cast<size_t>(corner)] - 0.5f * spacing * static_cast<float>(count - 1)
                                : at + desc.startOffset;
      // Rows stop short of a full lap, so nothing stands twice in one place.
      count = std::min(count, spacing > 0.0f ? static_cast<int>(length / spacing) : 1);
      for (int k = 0; k < count; ++k) {
        item.along = first + spacing * static_cast<float>(k);
        desc.objects.push_back(item);
      }
    }
  }
  return out;
}

TrackFile LoadTrackFile(std::string_view name) {
  for (const engine::TextAsset& asset : engine::Runtime::Current().GetResources().LoadAll(kTracksFolder))
    if (asset.name == name) return TrackFromJson(asset.name + ".json", asset.text);
  engine::Log::Error("Track file " + std::string(name) + " not found in " + kTracksFolder + ", using the fallback loop");
  TrackFile out;
  out.desc = FallbackTrack();
  return out;
}

}  // namespace content

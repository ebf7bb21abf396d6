// Track files: the circuits the levels race on, read into the track builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "content/art/game_art.h"
#include "content/scenes/race_scene.h"
#include "content/resource_root.h"
#include "content/tracks/track_file.h"
#include "game/progression/level_so.h"
#include "runtime_fixture.h"

namespace {

using engine::Vec3;

class TrackFileTest : public testing_support::RuntimeTest {
 protected:
  // The resource root is set before the art is added, and both happen before any test loads a
  // track or a level catalogue.
  void SetUp() override {
    runtime.GetResources().SetRoot(content::ResourceRoot());
    content::AddGameArt(runtime);
  }
  // Constructed with the fixture, before SetUp runs, so lines logged during set-up are captured
  // too and count against tests that expect an empty log. Each test gets a new fixture and so
  // starts with no lines from another.
  engine::Log::Capture log;
};

// Steepest grade (rise over run) and the largest bank along a built track.
struct Relief {
  // The climb is the highest centreline point minus the lowest, not the sum of all ascents; the
  // bank is in the unit of TrackSetup::banking.
  float climb = 0.0f, grade = 0.0f, bank = 0.0f;
};
// Works on the description alone, so no track has to be built. The centreline must have points:
// with none, climb would be left at the difference of the two starting bounds.
Relief ReliefOf(const content::TrackSetup& desc) {
  Relief r;
  float lo = 1e9f, hi = -1e9f;
  const auto& c = desc.centreline;
  for (size_t k = 0; k < c.size(); ++k) {
    lo = std::min(lo, c[k].y), hi = std::max(hi, c[k].y);
    const Vec3& a = c[k];
    // Measures over ten samples rather than one, which evens out small steps between neighbours.
    // The index wraps, so the stretch across the start of the loop is measured as well.
    const Vec3& b = c[(k + 10) % c.size()];
    float run = std::hypot(b.x - a.x, b.z - a.z);
    // Skips pairs that are almost above each other, where dividing by the run would blow the grade
    // up. A rise of 1.5 m over a run of 20 m gives 0.075.
    if (run > 1.0f) r.grade = std::max(r.grade, std::fabs(b.y - a.y) / run);
  }
  // The sign tells which way the road leans, so the absolute value lets left and right banks count
  // alike.
  for (float b : desc.banking) r.bank = std::max(r.bank, std::fabs(b));
  r.climb = hi - lo;
  return r;
}

// Follows each level from its scene name to a track name and then to the loaded file, and compares
// the file with what the level asset says. A changed circuit therefore needs its level's
// pathLength text updated too.
TEST_F(TrackFileTest, EveryLevelRacesOnItsOwnTrackFileWhoseLengthItShows) {
  auto levels = game::LevelSO::LoadCatalogue();
  ASSERT_GE(levels.size(), 4u);
  std::map<std::string, int> tracks;
  for (const auto& level : levels) {
    SCOPED_TRACE(level->uniqueLevelName);
    std::string name = content::TrackNameForScene(level->sceneName);
    ASSERT_FALSE(name.empty());
    // Counts levels per track name. Two levels on one circuit would share an entry and leave the
    // map smaller than the catalogue.
    ++tracks[name];
    content::TrackFile file = content::LoadTrackFile(name);
    EXPECT_EQ(file.desc.name, level->uniqueLevelName);
    // The level select screen shows the figure the geometry gives.
    EXPECT_EQ(level->pathLength, content::LengthText(content::LoopLength(file.desc.centreline)));
  }
  EXPECT_EQ(tracks.size(), levels.size()) << "one circuit per level";
  // Loading reports problems to the log and carries on with defaults, so a faulty file would not
  // stop the test; any captured line is turned into a failure here.
  for (const auto& line : log.Lines()) ADD_FAILURE() << "logged: " << line.text;
}

TEST_F(TrackFileTest, TheCircuitsDifferInCharacter) {
  // Returns the description by value, since the TrackFile it comes from is a temporary that ends
  // with the call.
  auto desc = [](const char* name) { return content::LoadTrackFile(name).desc; };
  content::TrackSetup city = desc("00_city"), harbour = desc("01_harbour"), canyon = desc("02_canyon"),
                     airfield = desc("03_airfield");
  // The street circuit is narrow and the tightest, the canyon climbs and banks, the airfield is the longest.
  EXPECT_LT(city.roadWidth, harbour.roadWidth);
  EXPECT_GT(ReliefOf(canyon).climb, 20.0f);
  EXPECT_GT(ReliefOf(canyon).bank, 5.0f);
  // Keeps the climb gentle: over a 100 m run the road may rise by less than 8 m.
  EXPECT_LT(ReliefOf(canyon).grade, 0.08f) << "hills a car can take at speed";
  EXPECT_LT(ReliefOf(city).climb, 5.0f);
  // The airfield is held against the longest of the other three, so it must beat each of them by
  // more than 30 percent.
  float longest = 0.0f;
  for (const auto* s : {&city, &harbour, &canyon}) longest = std::max(longest, content::LoopLength(s->centreline));
  EXPECT_GT(content::LoopLength(airfield.centreline), 1.3f * longest);
  // Kerbs and trackside objects come with every circuit.
  for (const auto* s : {&city, &harbour, &canyon, &airfield}) {
    SCOPED_TRACE(s->name);
    EXPECT_GE(s->kerbs.size(), 4u);
    EXPECT_GE(s->objects.size(), 10u);
    EXPECT_GT(s->pit.boxes, 0);
  }
}

TEST_F(TrackFileTest, CornersBecomeArcsWithTheirHeightsAndBanking) {
  // Corners are numbered from 0 in list order, so "corner": 1 is the point at x 0, z 200, the one
  // with both the bank and the kerb. Each side is 200 m, and the arcs take 20 m off both ends,
  // leaving 160 m straight.
  const char* text = R"({"name": "Square", "width": 10,
    "points": [{"x": 0, "z": 0, "radius": 20, "y": 0},
               {"x": 0, "z": 200, "radius": 20, "y": 10, "bank": 6, "kerb": "inside"},
               {"x": 200, "z": 200, "radius": 20, "y": 10},
               {"x": 200, "z": 0, "radius": 20, "y": 0}],
    "objects": [{"kind": "tree", "corner": 1, "side": "outside", "offset": 5, "count": 3, "spacing": 10}]})";
  content::TrackFile file = content::TrackFromJson("square.json", text);
  const content::TrackSetup& s = file.desc;
  EXPECT_EQ(s.roadWidth, 10.0f);
  // Four 160 m sides and a full circle of radius 20.
  EXPECT_NEAR(content::LoopLength(s.centreline), 4 * 160.0f + 2 * engine::kPi * 20.0f, 1.0f);
  // One banking value per centreline point; the loop below indexes both lists with the same k.
  ASSERT_EQ(s.banking.size(), s.centreline.size());
  // Corner 1 turns right (x right, z forward): banked with the right edge low, kerb on the right.
  float maxBank = 0.0f, topHeight = 0.0f;
  for (size_t k = 0; k < s.centreline.size(); ++k) {
    maxBank = std::max(maxBank, s.banking[k]);
    topHeight = std::max(topHeight, s.centreline[k].y);
    // The one bank in the file is positive, so blending it in and out along the road must not
    // swing below zero.
    EXPECT_GE(s.banking[k], 0.0f);
  }
  // The full 6 must be reached somewhere, and the blending must not overshoot it.
  EXPECT_FLOAT_EQ(maxBank, 6.0f);
  EXPECT_NEAR(topHeight, 10.0f, 0.01f);
  ASSERT_EQ(s.kerbs.size(), 1u);
  EXPECT_EQ(s.kerbs[0].side, content::TrackSide::Right);
  // One entry with "count": 3 becomes three objects, set 10 m apart along the road by "spacing".
  ASSERT_EQ(s.objects.size(), 3u);
  // The corner turns right, so its outside is the left.
  EXPECT_EQ(s.objects[0].side, content::TrackSide::Left);
  EXPECT_NEAR(s.objects[1].along - s.objects[0].along, 10.0f, 1e-3f);
  // Checked before the build, so this speaks for the parsing alone.
  EXPECT_TRUE(log.Lines().empty());

  // Built: the banked corner's right edge lies below its left, objects stand beyond the wall.
  content::TrackBuild t = content::BuildTrack(s);
  ASSERT_EQ(t.kerbs.size(), 1u);
  EXPECT_GT(t.kerbs[0].edge.size(), 10u);
  bool tilted = false;
  // With the bank read as degrees, a 10 m road tilted by 6 drops 10 * sin(6°), about 1.05 m, from
  // left edge to right, so 0.9 leaves a little room.
  for (size_t k = 0; k < t.centreline.size(); ++k) tilted |= t.leftEdge[k].y - t.rightEdge[k].y > 0.9f;
  EXPECT_TRUE(tilted);
  ASSERT_EQ(t.objects.size(), 3u);
  for (const auto& o : t.objects) {
    float s0 = t.DistanceAlong(o.position);
    // The distance is taken flat, without height, so a raised road does not add to it. Half the
    // width plus 4 makes 5 + 4 = 9 m from the centreline.
    EXPECT_GT(std::hypot(o.position.x - t.PointAt(s0).x, o.position.z - t.PointAt(s0).z), 0.5f * s.roadWidth + 4.0f);
  }
}

// A corner's "kerb" lays one on its inside, its outside or each side; built, each
// kerb runs along the road edge of its side.
TEST_F(TrackFileTest, ACornersKerbLiesOnTheSidesItNames) {
  using content::TrackSide;
  const struct {
    const char* kerb;
    std::vector<TrackSide> sides;  // corner 1 turns right: its inside is the right
  } cases[] = {{"inside", {TrackSide::Right}},
               {"outside", {TrackSide::Left}},
               {"both", {TrackSide::Right, TrackSide::Left}},
               {"", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("kerb \"") + c.kerb + "\"");
    // An empty name leaves the field out altogether, so the last case tests a corner without
    // "kerb", not one with an empty value.
    const std::string kerb = *c.kerb ? std::string(R"(, "kerb": ")") + c.kerb + "\"" : std::string();
    const std::string text = R"({"name": "Square", "width": 10,
      "points": [{"x": 0, "z": 0, "radius": 20}, {"x": 0, "z": 200, "radius": 20)" + kerb + R"(},
                 {"x": 200, "z": 200, "radius": 20}, {"x": 200, "z": 0, "radius": 20}]})";
    content::TrackFile file = content::TrackFromJson("square.json", text);
    EXPECT_TRUE(log.Lines().empty());
    std::vector<TrackSide> sides;
    for (const auto& k : file.desc.kerbs) sides.push_back(k.side);
    // Order counts in this comparison: for "both" the inside kerb, on the right, must come before
    // the outside one.
    EXPECT_EQ(sides, c.sides);
    const content::TrackBuild t = content::BuildTrack(file.desc);
    ASSERT_EQ(t.kerbs.size(), c.sides.size());
    for (const content::Kerb& k : t.kerbs) {
      // The first point of the edge is read below, so an empty edge has to end the test here.
      ASSERT_FALSE(k.edge.empty());
      // Picks the road edge the kerb claims to follow. On this 10 m road a kerb laid on the wrong
      // side would be metres from it, far over the 0.01 limit.
      const std::vector<engine::Vec3>& edge = k.side == TrackSide::Left ? t.leftEdge : t.rightEdge;
      float nearest = 1e9f;
      for (const engine::Vec3& p : edge) nearest = std::min(nearest, engine::Distance(p, k.edge.front()));
      EXPECT_LT(nearest, 0.01f) << "a kerb off its side's edge";
    }
  }
}

// One faulty file: its text, the error line it must log, and whether the whole track is replaced
// by the fallback loop or just the bad field by its default.
struct BadTrack {
  const char* text;
  const char* logged;
  bool fallback;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of BadTrack. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const BadTrack& c, std::ostream* os) { *os << c.text; }
// Adds the parameter through WithParamInterface because TrackFileTest already brings in the test
// base class; TestWithParam would bring in a second one.
class TrackFileBad : public TrackFileTest, public ::testing::WithParamInterface<BadTrack> {};

TEST_P(TrackFileBad, IsLoggedAndStillBuildsARoad) {
  content::TrackFile file = content::TrackFromJson("bad.json", GetParam().text);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, GetParam().logged)) << GetParam().text;
  // Compares two truths, so it fails both when an expected fallback is missing and when a track
  // that should keep its own name is replaced.
  EXPECT_EQ(file.desc.name == content::FallbackTrack().name, GetParam().fallback);
  EXPECT_GE(file.desc.centreline.size(), 3u);
  // Whatever was wrong with the file, the result must still build into a track with a root and
  // waypoints.
  content::TrackBuild t = content::BuildTrack(file.desc);
  EXPECT_TRUE(t.root);
  EXPECT_GE(t.waypoints.size(), 3u);
}

// A bad width or radius costs that field alone, and the track keeps its name. A bad coordinate in
// a three-point file ends in the fallback loop, as do the shape errors. In the row with 5 m sides
// the loop measures 5 + 5 + 7.07, which the message shows as 17 m.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackFileBad,
    ::testing::Values(
        BadTrack{"not json", "Track file bad.json is not a JSON object, using the fallback loop", true},
        BadTrack{R"({"points": 3})", "Track file bad.json: field points is not a list, using its default", true},
        BadTrack{R"({"points": [{"x": 0, "z": 0}, {"x": 0, "z": 100}, {"x": 1}]})",
                 "Track file bad.json has fewer than three usable points, using the fallback loop", true},
        BadTrack{R"({"name": "W", "width": 1000, "points": [{"x": 0, "z": 0}, {"x": 0, "z": 100}, {"x": 100, "z": 100}]})",
                 "Track file bad.json: field width is out of range (wanted 6 to 40), using its default", false},
        BadTrack{R"({"name": "R", "points": [{"x": 0, "z": 0, "radius": "big"}, {"x": 0, "z": 100}, {"x": 100, "z": 100}]})",
                 "Track file bad.json: field points[0].radius is not a number, using its default", false},
        // Geometry no race could be run on: refused before anything is built from it.
        BadTrack{R"({"points": [{"x": 0, "z": 0}, {"x": 0, "z": 100}, {"x": 0, "z": 200}]})",
                 "Track file bad.json point 0 turns straight back the way the road came, using the fallback loop", true},
        BadTrack{R"({"points": [{"x": 1e38, "z": 0}, {"x": 0, "z": 100}, {"x": 100, "z": 100}]})",
                 "Track file bad.json: field points[0].x is out of range (wanted -50000 to 50000), using its default", true},
        BadTrack{R"({"points": [{"x": 0, "z": 0}, {"x": 0, "z": -3e5}, {"x": 100, "z": 100}]})",
                 "Track file bad.json: field points[1].z is out of range (wanted -50000 to 50000), using its default", true},
        BadTrack{R"({"points": [{"x": 0, "z": 0}, {"x": 0, "z": 0}, {"x": 100, "z": 100}]})",
                 "Track file bad.json point 0 and the next are closer than half a metre, using the fallback loop", true},
        BadTrack{R"({"points": [{"x": 0, "z": 0}, {"x": 0, "z": 5}, {"x": 5, "z": 5}]})",
                 "Track file bad.json is 17 m round (wanted 60 to 200000), using the fallback loop", true},
        BadTrack{R"({"points": [{"x": "0", "z": 0}, {"x": 0, "z": 100}, {"x": 100, "z": 100}]})",
                 "Track file bad.json: field points[0].x is not a number, using its default", true}));

// More corners than a data file may ask for are refused before any is read.
TEST_F(TrackFileTest, ATrackOfTooManyPointsIsRefused) {
  std::string text = R"({"points": [)";
  // The bound is inclusive, which makes one point more than the limit: 100001 for a limit of
  // 100000. The points lie on a grid, 12345 giving x 345 and z 12, so none repeats or leaves the
  // coordinate range and the count is what gets refused.
  for (int i = 0; i <= static_cast<int>(content::kMaxLoopCorners); ++i)
    text += (i ? "," : "") + std::string(R"({"x": )") + std::to_string(i % 1000) + R"(, "z": )" + std::to_string(i / 1000) + "}";
  text += "]}";
  content::TrackFile file = content::TrackFromJson("bad.json", text);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Track file bad.json: field points has 100001 entries (wanted 0 to 100000), using its default"));
  // The refused list counts as having no points, which is why the result is the fallback loop and
  // not a shortened track.
  EXPECT_EQ(file.desc.name, content::FallbackTrack().name);
}

TEST_F(TrackFileTest, AMissingTrackFileIsLoggedAndRacesTheFallbackLoop) {
  // The name is passed as the levels' track names are, without an extension, and the message
  // repeats it in that form.
  content::TrackFile file = content::LoadTrackFile("no_such_track");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Track file no_such_track not found in tracks, using the fallback loop"));
  EXPECT_EQ(file.desc.name, content::FallbackTrack().name);
}

}  // namespace

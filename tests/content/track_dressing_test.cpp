// The track dressing draws what the track file places: its kerbs and trackside objects
// stand where the file puts them, and no seeded scenery is added beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/tracks/track_file.h"
#include "content/visuals/track_dressing.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "runtime_fixture.h"

namespace {

using engine::Vec3;

// A square of four corners; only the first has a kerb and one tower stands beside the road.
constexpr const char* kSquare = R"({
  "name": "Dressing Square",
  "points": [
    {"x": 0,   "z": 0,   "radius": 20, "kerb": "inside"},
    {"x": 0,   "z": 200, "radius": 20},
    {"x": 200, "z": 200, "radius": 20},
    {"x": 200, "z": 0,   "radius": 20}
  ],
  "objects": [{"kind": "tower", "at": 300, "side": "right", "offset": 20}]
})";

float Flat(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, 0.0f, a.z - b.z}.Length(); }

class TrackDressingTest : public testing_support::RuntimeTest {
 protected:
  // The world-space vertices (and their colours) of the renderer on `object`.
  static std::vector<Vec3> WorldVertices(const engine::SceneObject& object, std::vector<engine::Color>* colors = nullptr) {
    const auto* r = object.GetComponent<engine::MeshRenderer>();
    EXPECT_TRUE(r && r->mesh) << object.Name() << " has no mesh";
    std::vector<Vec3> out;
    if (!r || !r->mesh) return out;
    for (const Vec3& v : r->mesh->vertices) out.push_back(object.GetTransform().TransformPoint(v));
    if (colors) *colors = r->mesh->colors;
    return out;
  }
};

TEST_F(TrackDressingTest, TracksideObjectOfTheFileStandsWhereTheFilePutsIt) {
  const content::TrackSetup desc = content::TrackFromJson("square.json", kSquare).desc;
  const content::TrackBuild track = content::BuildTrack(desc);
  ASSERT_EQ(track.objects.size(), 1u);
  content::DressTrack(track, desc, content::SceneryForTrack(desc));

  const engine::Transform* scenery = track.root->GetTransform().Find("Scenery");
  ASSERT_NE(scenery, nullptr);
  const Vec3 tower = track.objects[0].position, start = track.PointAt(0.0f);
  int towerVertices = 0;
  for (const Vec3& v : WorldVertices(scenery->GetSceneObject())) {
    const bool atTower = Flat(v, tower) < 4.0f;
    towerVertices += atTower && v.y > tower.y + 10.0f;
    // Besides the file's object only the start gantry: nothing scattered from the seed.
    EXPECT_TRUE(atTower || Flat(v, start) < 15.0f) << v.x << " " << v.y << " " << v.z;
  }
  EXPECT_GT(towerVertices, 0) << "no tall tower at " << tower.x << " " << tower.z;
}

TEST_F(TrackDressingTest, KerbsAreDrawnOnlyWhereTheFilePutsThem) {
  const content::TrackSetup desc = content::TrackFromJson("square.json", kSquare).desc;
  const content::TrackBuild track = content::BuildTrack(desc);
  ASSERT_FALSE(track.kerbs.empty());
  content::DressTrack(track, desc, content::SceneryForTrack(desc));

  std::vector<engine::Color> colors;
  const std::vector<Vec3> road = WorldVertices(*track.road, &colors);
  ASSERT_EQ(colors.size(), road.size());
  int red = 0;
  for (size_t i = 0; i < road.size(); ++i) {
    if (!(colors[i].r > 0.7f && colors[i].g < 0.2f)) continue;  // the kerbs' red blocks
    ++red;
    float nearest = 1e30f;
    for (const content::Kerb& k : track.kerbs)
      for (const Vec3& e : k.edge) nearest = std::min(nearest, Flat(road[i], e));
    EXPECT_LT(nearest, 3.0f) << "kerb at " << road[i].x << " " << road[i].z << " the file does not place";
  }
  EXPECT_GT(red, 0);
}

}  // namespace

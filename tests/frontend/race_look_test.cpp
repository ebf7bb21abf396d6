// The lap race in a real window, judged on its pictures: the car where the camera
// looks, shadows that follow the setting, smoke only from sliding tyres, HUD labels
// clear of each other. Kept short: the race is simulated without drawing and only
// the frames that are judged are drawn. Skipped where no window can be opened.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "game/presentation/start_gantry.h"
#include "game/presentation/track_map.h"
#include "engine/ui/rect_transform.h"
#include "frontend/gl_math.h"
#include "frontend/window.h"
#include "test_window.h"
#include "runtime_fixture.h"
#include "vehicle_kit/camera_rig.h"
#include "vehicle_kit/car_controller.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "vehicle_kit/player_registry.h"
#include "look_window.h"

namespace {

class RaceLookTest : public look_window::LookTest {
 protected:
  void SetUp() override {
    Open("race look test");  // the tests write the axes
    if (IsSkipped()) return;
    // The player's stored choice: the race's settings screen applies it as the race starts.
    runtime->GetStore().SetString("ShadowsS", "Trye");
    content::RaceOptions race;
    race.lap.aiCars = AiCars();  // by default the player alone: nothing else moves between two pictures
    race.lap.offroadSpawner = false;
    race.laps = 1;
    race.seed = Seed();
    std::string error;
    ASSERT_TRUE(content::StartRace(*runtime, race, error)) << error;
    Frames(20);
  }
  virtual int AiCars() const { return 0; }
  virtual uint64_t Seed() const { return 1; }

  vehicle_kit::CarController* Player() { return vehicle_kit::PlayerRegistry::Get().PlayerVehicle(); }
  // Where a world point lands in the picture, by the main camera's own projection.
  engine::Vec2 OnScreen(engine::Vec3 world) const {
    const engine::Camera* cam = engine::Camera::Main();
    const engine::Transform& ct = cam->GetTransform();
    const frontend::Mat4 viewProj = frontend::Mat4::Perspective(cam->fieldOfView, static_cast<float>(look_window::kWidth) / look_window::kHeight,
                                                                cam->nearClip, cam->farClip) *
                                    frontend::Mat4::View(ct.Position(), ct.Rotation());
    const engine::Vec3 ndc = viewProj.TransformPoint(world);
    return {(ndc.x * 0.5f + 0.5f) * look_window::kWidth, (0.5f - ndc.y * 0.5f) * look_window::kHeight};
  }
  engine::Input& Input() { return runtime->Service<engine::Input>(); }
  // The chase camera taken off its rig and put `height` m above `point`, looking straight
  // down with `along` pointing up the picture.
  void LookDownAt(engine::Vec3 point, engine::Vec3 along, float height) {
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    if (auto* rig = cam->GetSceneObject().GetComponent<vehicle_kit::CameraRig>()) rig->SetEnabled(false);
    cam->GetTransform().SetPositionAndRotation(point + engine::Vec3::Up() * height,
                                               engine::Quat::LookRotation(engine::Vec3::Down(), along));
  }
  // The dressed road's renderer: its mesh holds the asphalt, the lines and the kerbs.
  engine::MeshRenderer* RoadSurface() {
    std::vector<engine::MeshRenderer*> renderers;
    runtime->ActiveScene().FindObjectsOfType(renderers);
    for (auto* r : renderers)
      if (r->mesh && r->mesh->name == "Road Surface") return r;
    return nullptr;
  }
};

float Luma(const std::vector<std::uint8_t>& p, size_t i) { return 0.3f * p[i] + 0.59f * p[i + 1] + 0.11f * p[i + 2]; }

// A point of the HUD's canvas (1920 x 1080, y up) in the picture (pixels, y down).
engine::Vec2 CanvasToPicture(engine::Vec2 at) {
  const float scale = static_cast<float>(look_window::kWidth) / 1920.0f;
  return {at.x * scale, look_window::kHeight - at.y * scale};
}
const std::uint8_t* PixelAt(const std::vector<std::uint8_t>& p, engine::Vec2 at) {
  const int x = std::clamp(static_cast<int>(at.x), 0, look_window::kWidth - 1), y = std::clamp(static_cast<int>(at.y), 0, look_window::kHeight - 1);
  return &p[4 * (static_cast<size_t>(y) * look_window::kWidth + static_cast<size_t>(x))];
}
bool White(const std::uint8_t* px) { return px[0] > 225 && px[1] > 225 && px[2] > 225; }

TEST_F(RaceLookTest, TheCarIsDrawnWhereTheCameraLooks) {
  vehicle_kit::CarController* car = Player();
  ASSERT_NE(car, nullptr);
  const engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  const auto shown = Picture();
  // Where the car's middle lands on the screen, by the camera's own projection.
  const engine::Transform& ct = cam->GetTransform();
  const frontend::Mat4 viewProj = frontend::Mat4::Perspective(cam->fieldOfView, static_cast<float>(look_window::kWidth) / look_window::kHeight,
                                                              cam->nearClip, cam->farClip) *
                                  frontend::Mat4::View(ct.Position(), ct.Rotation());
  const engine::Vec3 ndc = viewProj.TransformPoint(car->GetTransform().Position() + engine::Vec3::Up() * 0.8f);
  ASSERT_LT(std::fabs(ndc.x), 0.9f);
  ASSERT_LT(std::fabs(ndc.y), 0.9f);
  const int cx = static_cast<int>((ndc.x * 0.5f + 0.5f) * look_window::kWidth), cy = static_cast<int>((0.5f - ndc.y * 0.5f) * look_window::kHeight);
  // Hide the car's look: the spot must change, so the car was what filled it.
  for (auto* r : car->GetSceneObject().GetComponentsInChildren<engine::MeshRenderer>()) r->visible = false;
  const auto hidden = Picture();
  int changed = 0, total = 0;
  for (int y = cy - 8; y <= cy + 8; ++y)
    for (int x = cx - 12; x <= cx + 12; ++x) {
      const size_t i = 4 * (static_cast<size_t>(y) * look_window::kWidth + static_cast<size_t>(x));
      ++total;
      if (std::fabs(Luma(shown, i) - Luma(hidden, i)) > 10.0f || std::abs(shown[i] - hidden[i]) > 20) ++changed;
    }
  EXPECT_GT(changed, total * 3 / 4) << "at " << cx << "," << cy;
  EXPECT_GT(window->SceneStats().instances, 0);
}

TEST_F(RaceLookTest, TheShadowSettingChangesThePicture) {
  auto& quality = runtime->Service<engine::QualitySettings>();
  ASSERT_EQ(quality.shadows, engine::ShadowQuality::All) << "the stored shadow choice is in force in the race";
  const auto lit = Picture();
  EXPECT_GT(window->SceneStats().shadowMapSize, 0);
  quality.shadows = engine::ShadowQuality::Disable;
  const auto flat = Picture();
  EXPECT_EQ(window->SceneStats().shadowMapSize, 0);
  // Shadows only darken: many pixels differ, and the shadowed picture is the darker one.
  int darker = 0, lighter = 0;
  for (size_t i = 0; i < lit.size(); i += 4) {
    const float d = Luma(lit, i) - Luma(flat, i);
    if (d < -8.0f) ++darker;
    if (d > 8.0f) ++lighter;
  }
  EXPECT_GT(darker, look_window::kWidth * look_window::kHeight / 200);
  EXPECT_LT(lighter, darker / 10);
}

TEST_F(RaceLookTest, SmokeAndSkidMarksOnlyWhileTheCarSlides) {
  auto& input = Input();
  input.SetAxis("Vertical", 0.6f);
  Frames(150);
  input.SetAxis("Vertical", 0.35f);
  Frames(150);  // cruising: any launch smoke has faded
  Picture();
  EXPECT_EQ(window->SceneStats().particles, 0);
  // Handbrake and full lock at speed: the tail steps out.
  input.SetAxis("Horizontal", 1.0f);
  input.SetAxis("Jump", 1.0f);
  Frames(30);
  Picture();
  EXPECT_GT(window->SceneStats().particles, 0);
  EXPECT_GT(window->SceneStats().trails, 0);
  // Gripping again: the smoke thins out and goes; the marks stay on the road a while.
  input.SetAxis("Horizontal", 0.0f);
  input.SetAxis("Jump", 0.0f);
  input.SetAxis("Vertical", 0.0f);
  Frames(330);
  Picture();
  EXPECT_EQ(window->SceneStats().particles, 0);
  EXPECT_GT(window->SceneStats().trails, 0);
}

TEST_F(RaceLookTest, HudLabelsDoNotOverlap) {
  // The drift panel shows while a drift runs; show it to check it too.
  if (engine::SceneObject* panel = runtime->ActiveScene().FindPath("Canvas/DriftPanel")) panel->SetActive(true);
  Picture();
  const auto& boxes = window->UiTextBoxes();
  ASSERT_GT(boxes.size(), 8u);
  for (size_t a = 0; a < boxes.size(); ++a)
    for (size_t b = a + 1; b < boxes.size(); ++b) {
      const auto &p = boxes[a], &q = boxes[b];
      const bool overlap = p.x0 < q.x1 - 1 && q.x0 < p.x1 - 1 && p.y0 < q.y1 - 1 && q.y0 < p.y1 - 1;
      EXPECT_FALSE(overlap) << p.object->Name() << " and " << q.object->Name();
    }
}

// On the grid, three cars behind the player (the grid order is the seed's: this one's puts the player on pole).
class RaceStartLookTest : public RaceLookTest {
 protected:
  int AiCars() const override { return 3; }
  uint64_t Seed() const override { return 3; }
};

// The chase camera on the grid: the cars behind are out of the lower third of the
// picture (once the camera sat inside the next car, a flat slab over the bottom).
TEST_F(RaceStartLookTest, TheCarsBehindStayOutOfTheLowerThird) {
  const auto shown = Picture();
  std::vector<vehicle_kit::CarController*> cars;
  runtime->ActiveScene().FindObjectsOfType(cars);
  ASSERT_EQ(cars.size(), 4u);
  const engine::Transform& own = Player()->GetTransform();
  for (auto* car : cars)
    if (car != Player()) {
      ASSERT_LT(own.InverseTransformPoint(car->GetTransform().Position()).z, 0.0f) << "the player starts on pole";
      for (auto* r : car->GetSceneObject().GetComponentsInChildren<engine::MeshRenderer>()) r->visible = false;
    }
  const auto hidden = Picture();
  int changed = 0, total = 0;
  for (int y = 2 * look_window::kHeight / 3; y < look_window::kHeight; ++y)
    for (int x = 0; x < look_window::kWidth; ++x, ++total) {
      const size_t i = 4 * (static_cast<size_t>(y) * look_window::kWidth + static_cast<size_t>(x));
      if (std::fabs(Luma(shown, i) - Luma(hidden, i)) > 10.0f) ++changed;
    }
  EXPECT_LT(changed, total / 50) << "pixels of the lower third that other cars cover";
}

// The gantry's lamps, seen from the chase camera: lit ones bright red, in turn.
TEST_F(RaceStartLookTest, TheStartLampsLightInOrderOnScreen) {
  auto* gantry = runtime->FindObjectOfType<game::StartGantry>();
  ASSERT_NE(gantry, nullptr);
  std::vector<int> seen;  // lamps bright on screen, each time the count changed
  while (!gantry->Released()) {
    const int lit = gantry->Lit();
    const auto picture = Picture();
    int bright = 0, expectedOrder = 0;
    for (size_t k = 0; k < gantry->lamps.size(); ++k) {
      const engine::Vec2 at = OnScreen(gantry->lamps[k]->GetTransform().Position());
      ASSERT_TRUE(at.x > 0 && at.x < look_window::kWidth && at.y > 0 && at.y < look_window::kHeight) << "lamp " << k << " in view";
      const size_t i = 4 * (static_cast<size_t>(at.y) * look_window::kWidth + static_cast<size_t>(at.x));
      const bool on = picture[i] > 180 && picture[i + 1] < 90;
      bright += on;
      expectedOrder += on == (static_cast<int>(k) < lit);
    }
    EXPECT_EQ(expectedOrder, static_cast<int>(gantry->lamps.size())) << "with " << lit << " lit";
    if (seen.empty() || seen.back() != bright) seen.push_back(bright);
    Frames(5);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
}

// What the renderer leaves out (what is out of view, shadows that cannot fall in sight,
// back faces) is what the player could not have seen: on the grid and down the road the
// picture is the one the plain path draws, for a fraction of the triangles.
TEST_F(RaceStartLookTest, CullingLeavesThePictureAsThePlainPathDrawsIt) {
  auto& settings = runtime->Service<engine::RenderSettings>();
  auto draw = [&](bool culling) {
    settings.culling = culling;
    window->Render(*runtime);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window->ReadPixels(rgba, w, h));
    return rgba;
  };
  auto* gantry = runtime->FindObjectOfType<game::StartGantry>();
  ASSERT_NE(gantry, nullptr);
  draw(true);  // the HUD's still map is drawn on the first frame only: not counted below
  for (const char* where : {"on the grid", "down the road"}) {
    const auto culled = draw(true);
    const auto cut = window->SceneStats();
    const auto plain = draw(false);
    const auto all = window->SceneStats();
    ASSERT_GT(cut.shadowMapSize, 0) << where;
    int differ = 0;
    for (size_t i = 0; i < culled.size(); i += 4)
      if (std::abs(culled[i] - plain[i]) > 24 || std::abs(culled[i + 1] - plain[i + 1]) > 24 || std::abs(culled[i + 2] - plain[i + 2]) > 24)
        ++differ;
    EXPECT_LT(differ, look_window::kWidth * look_window::kHeight / 1000) << where << ": pixels the culling changed";
    EXPECT_LT(cut.triangles, all.triangles / 2) << where;
    EXPECT_LT(cut.shadowTriangles, all.shadowTriangles / 2) << where;
    EXPECT_GT(cut.shadowCasters, 4) << where << ": the cars in sight still cast";
    // The lamps go out, then the player drives off down the road.
    while (!gantry->Released()) Frames(10);
    Input().SetAxis("Vertical", 1.0f);
    Frames(240);
  }
}

// The speedometer's arc, read off the picture along its middle from the left end (0)
// over the top to the right end (1): the white needle's place and how far the orange
// arc reaches, against the speed the car really has.
TEST_F(RaceLookTest, TheSpeedometerNeedleFollowsTheSpeed) {
  auto* arc = runtime->ActiveScene().FindPath("Canvas/RaceHUD/Speedometer/Arc");
  ASSERT_NE(arc, nullptr);
  const engine::Rect r = arc->GetComponent<engine::RectTransform>()->ScreenRect();
  struct Reading {
    float needle = -1.0f, reach = 0.0f;
  };
  auto read = [&](const std::vector<std::uint8_t>& picture) {
    Reading out;
    float sum = 0.0f;
    int whites = 0;
    constexpr int kSteps = 240;
    // Not on the sprite's bottom edge itself, where the arc's two ends lie on a pixel row.
    for (int k = 4; k <= kSteps - 4; ++k) {
      const float t = static_cast<float>(k) / kSteps, a = engine::kPi * (1.0f - t);
      const engine::Vec2 at{r.x + 0.5f * r.width + 0.9f * r.height * std::cos(a), r.y + 0.9f * r.height * std::sin(a)};
      const std::uint8_t* px = PixelAt(picture, CanvasToPicture(at));
      if (White(px)) {
        sum += t;
        ++whites;
      } else if (px[0] > 180 && px[1] > 80 && px[1] < 190 && px[2] < 90) {
        out.reach = t;
      }
    }
    if (whites) out.needle = sum / static_cast<float>(whites);
    return out;
  };
  const Reading still = read(Picture());
  EXPECT_GE(still.needle, 0.0f) << "a needle is drawn";
  EXPECT_LT(still.needle, 0.03f) << "at rest it lies at the left end";
  EXPECT_EQ(still.reach, 0.0f);
  Input().SetAxis("Vertical", 1.0f);
  for (float kmh : {60.0f, 110.0f}) {
    for (int i = 0; i < 1200 && Player()->SpeedKmh() < kmh; ++i) Frames(1);
    const auto picture = Picture();
    const float shown = std::fabs(Player()->SpeedKmh()) / 240.0f;
    const Reading moving = read(picture);
    EXPECT_NEAR(moving.needle, shown, 0.03f) << "at " << kmh << " km/h";
    EXPECT_NEAR(moving.reach, shown - 0.02f, 0.03f) << "at " << kmh << " km/h";
  }
}

// The player's dot on the mini-map, found in the picture as the white of its ring,
// stands where the map's camera sees the car, and goes with it down the straight.
TEST_F(RaceLookTest, TheMiniMapDotFollowsThePlayer) {
  auto* map = runtime->FindObjectOfType<game::TrackMap>();
  ASSERT_NE(map, nullptr);
  const engine::Rect box = map->surface->ScreenRect();
  const engine::Vec2 lo = CanvasToPicture({box.x, box.YMax()}), hi = CanvasToPicture({box.x + box.width, box.y});
  auto dot = [&](const std::vector<std::uint8_t>& picture, engine::Vec2& at) {
    float sx = 0, sy = 0;
    int n = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
      for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
        if (White(PixelAt(picture, {static_cast<float>(x), static_cast<float>(y)}))) {
          sx += static_cast<float>(x) + 0.5f;
          sy += static_cast<float>(y) + 0.5f;
          ++n;
        }
    if (n) at = {sx / static_cast<float>(n), sy / static_cast<float>(n)};
    return n;
  };
  auto expected = [&] {
    engine::Vec2 at;
    EXPECT_TRUE(map->MapPoint(Player()->GetTransform().Position(), at));
    return CanvasToPicture(at);
  };
  engine::Vec2 before, after;
  ASSERT_GT(dot(Picture(), before), 4) << "the player's ring is drawn on the map";
  const engine::Vec2 wasAt = expected();
  EXPECT_LT((before - wasAt).Length(), 2.5f);
  Input().SetAxis("Vertical", 1.0f);
  Frames(600);  // the lamps, then some seconds down the straight
  ASSERT_GT(dot(Picture(), after), 4);
  const engine::Vec2 nowAt = expected();
  EXPECT_GT((nowAt - wasAt).Length(), 6.0f) << "the car went far enough to move on the map";
  EXPECT_LT((after - nowAt).Length(), 2.5f) << "the dot went with it";
}

float LumaSpread(const std::vector<std::uint8_t>& p, int cx, int cy, int half) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = cy - half; y < cy + half; ++y)
    for (int x = cx - half; x < cx + half; ++x, ++n) {
      const double l = Luma(p, 4 * (static_cast<size_t>(y) * look_window::kWidth + static_cast<size_t>(x)));
      sum += l;
      sq += l * l;
    }
  const double mean = sum / n;
  return static_cast<float>(std::sqrt(std::max(0.0, sq / n - mean * mean)));
}

// The asphalt seen from just above: its grain is the code-made texture's (without it
// the tarmac is one flat colour).
TEST_F(RaceLookTest, TheAsphaltHasGrain) {
  engine::MeshRenderer* road = RoadSurface();
  ASSERT_NE(road, nullptr);
  ASSERT_NE(road->material->mainTexture, nullptr);
  const engine::Transform& car = Player()->GetTransform();
  const engine::Vec3 ahead = car.Rotation() * engine::Vec3::Forward();
  LookDownAt(car.Position() + ahead * 40.0f, ahead, 2.5f);
  const float grain = LumaSpread(Picture(), look_window::kWidth / 2, look_window::kHeight / 2, 40);
  road->material->mainTexture = nullptr;
  const float plain = LumaSpread(Picture(), look_window::kWidth / 2, look_window::kHeight / 2, 40);
  EXPECT_GT(grain, 6.0f);
  EXPECT_LT(plain, 2.0f) << "the same spot with no texture";
}

// A corner's kerb from above: along the road edge its blocks alternate red and white,
// painted on the road, with asphalt on its inner side.
TEST_F(RaceLookTest, KerbStripesAlternateAtTheRoadsEdge) {
  engine::MeshRenderer* road = RoadSurface();
  ASSERT_NE(road, nullptr);
  const engine::Mesh& mesh = *road->mesh;
  const engine::Color red{0.8f, 0.12f, 0.1f, 1.0f};
  // The kerb's red blocks (two triangles each), by their middles.
  std::vector<engine::Vec3> blocks;
  for (size_t t = 0; t + 5 < mesh.indices.size(); t += 6) {
    const engine::Color c = mesh.colors[mesh.indices[t]];
    if (std::fabs(c.r - red.r) + std::fabs(c.g - red.g) + std::fabs(c.b - red.b) > 0.02f) continue;
    engine::Vec3 mid;
    for (size_t k = 0; k < 6; ++k) mid = mid + mesh.vertices[mesh.indices[t + k]] * (1.0f / 6.0f);
    blocks.push_back(road->GetTransform().TransformPoint(mid));
  }
  ASSERT_GE(blocks.size(), 2u);
  ASSERT_LT((blocks[1] - blocks[0]).Length(), 6.0f) << "two red blocks of one kerb, one white between";
  const engine::Vec3 along = (blocks[1] - blocks[0]).Normalized();
  LookDownAt(0.5f * (blocks[0] + blocks[1]), along, 7.0f);
  const auto picture = Picture();
  // Up the middle of the picture, then across it at the white block.
  std::string seen;
  for (int y = 0; y < look_window::kHeight; ++y) {
    const std::uint8_t* px = PixelAt(picture, {look_window::kWidth * 0.5f, static_cast<float>(y)});
    const char kind = px[0] > 150 && px[1] < 90 && px[2] < 90 ? 'R' : (px[0] > 170 && px[1] > 170 && px[2] > 170 ? 'W' : '.');
    if (kind != '.' && (seen.empty() || seen.back() != kind)) seen.push_back(kind);
  }
  EXPECT_NE(seen.find("RWR"), std::string::npos) << "runs along the kerb: " << seen;
  int asphalt = 0;
  for (float side : {-1.0f, 1.0f})
    for (int k = 40; k < 70; ++k) {
      const std::uint8_t* px = PixelAt(picture, {look_window::kWidth * 0.5f + side * static_cast<float>(k), look_window::kHeight * 0.5f});
      const float l = 0.3f * px[0] + 0.59f * px[1] + 0.11f * px[2];
      asphalt += std::abs(px[0] - px[2]) < 16 && l > 25.0f && l < 140.0f;
    }
  EXPECT_GT(asphalt, 20) << "grey tarmac beside the kerb";
}

// A trackside light's lamp seen from below, the side the sun never lights: it glows,
// as bright as a lamp is, where an unlit face of its colour would be dim.
TEST_F(RaceLookTest, LampsGlowOnTheirUnlitSide) {
  std::vector<engine::MeshRenderer*> renderers;
  runtime->ActiveScene().FindObjectsOfType(renderers);
  engine::MeshRenderer* lamps = nullptr;
  for (auto* r : renderers)
    if (r->mesh && r->mesh->name == "Lamp Heads") lamps = r;
  ASSERT_NE(lamps, nullptr) << "the track's lights have lamps";
  // The first lamp: the vertices near the mesh's first one; under its bottom face, off the post.
  const auto& v = lamps->mesh->vertices;
  engine::Vec3 centre, corner = v[0];
  int n = 0;
  for (const engine::Vec3& p : v)
    if ((p - v[0]).Length() < 2.0f) {
      centre = centre + p;
      ++n;
    }
  centre = centre * (1.0f / static_cast<float>(n));
  for (const engine::Vec3& p : v)
    if ((p - v[0]).Length() < 2.0f && p.y < centre.y && (p - centre).SqrLength() > (corner - centre).SqrLength()) corner = p;
  engine::Vec3 under = centre + (corner - centre) * 0.6f;
  under.y = centre.y - 1.2f;
  const engine::Transform& lt = lamps->GetTransform();
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  if (auto* rig = cam->GetSceneObject().GetComponent<vehicle_kit::CameraRig>()) rig->SetEnabled(false);
  cam->GetTransform().SetPositionAndRotation(lt.TransformPoint(under), engine::Quat::LookRotation(engine::Vec3::Up(), engine::Vec3::Forward()));
  auto brightness = [&] {
    const auto p = Picture();
    return Luma(p, 4 * (static_cast<size_t>(look_window::kHeight / 2) * look_window::kWidth + look_window::kWidth / 2));
  };
  const float lit = brightness();
  lamps->material->SetColor("_EmissionColor", engine::Color::Clear());
  const float unlit = brightness();
  EXPECT_GT(lit, 200.0f);
  EXPECT_LT(unlit, 140.0f) << "the same face without its glow";
}

// On a phone the driving pads sit in the lower corners: no part of the race HUD under them
// (the speedometer and mini-map once were).
TEST_F(RaceLookTest, TheHudKeepsClearOfTheTouchPads) {
  Picture();
  EXPECT_EQ(look_window::UnderTouchPads(runtime->ActiveScene()), std::vector<std::string>{});
}

}  // namespace

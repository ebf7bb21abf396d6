#include "content/scenes/race_hud.h"

#include "game/presentation/race_readout.h"
#include "game/presentation/standings_marker.h"
#include "game/presentation/track_map.h"
#include "content/ui/ui_builder.h"
#include "content/scenes/hud_surfaces.h"
#include "engine/render/camera.h"
#include "game/presentation/surface_cams.h"
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "engine/anim/animator.h"
#include "engine/anim/trigger_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/texture_2d.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_layout_group.h"
#include "game/drift/drift_manager.h"
#include "game/race/laps_manager.h"
#include "game/menus/back_key.h"
#include "game/state/xp_text.h"

namespace content {

namespace {

using engine::SceneObject;
using engine::Vec2;

SceneObject& Widget(engine::Scene& scene, const std::string& name, engine::Transform* parent, Vec2 at, Vec2 size) {
  SceneObject& o = scene.CreateObject(name, parent);
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = at;
  rect.size = size;
  return o;
}

engine::Text& Label(engine::Scene& scene, const std::string& name, engine::Transform* parent, Vec2 at,
                    const std::string& text) {
  SceneObject& o = Widget(scene, name, parent, at, {300, 40});
  o.GetComponent<engine::RectTransform>()->pivot = {0.0f, 0.5f};  // left-aligned at `at`
  auto& label = o.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = 30;
  return label;
}

// A cup on a stem and plinth, shaded from the left, on a clear background.
std::shared_ptr<engine::Sprite> TrophySprite(const std::string& name, engine::Color metal) {
  constexpr int kSize = 64;
  auto texture = std::make_shared<engine::Texture2D>(name, kSize, kSize, true, engine::Color::Clear());
  auto shade = [&](float x, float left, float right) {
    const float k = right > left ? (x - left) / (right - left) : 0.5f;
    const float light = 1.25f - 0.6f * k;
    return engine::Color(std::min(1.0f, metal.r * light), std::min(1.0f, metal.g * light), std::min(1.0f, metal.b * light), 1.0f);
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f, cx = 32.0f;
      float half = -1.0f;
      if (fy < 8) half = 20;                                   // plinth
      else if (fy < 12) half = 14;
      else if (fy < 26) half = 3.5f + (fy < 14 ? 4 : 0);       // stem
      else if (fy < 58) half = 7 + 15 * std::sqrt((fy - 26) / 32.0f);  // bowl
      bool on = half > 0 && std::fabs(fx - cx) <= half;
      // Handles: rings either side of the bowl.
      const float hx = std::fabs(fx - cx) - 22.0f, hy = fy - 44.0f;
      const float ring = std::sqrt(hx * hx + hy * hy);
      if (fy > 34 && fy < 54 && ring > 5.0f && ring < 8.5f && std::fabs(fx - cx) > 18.0f) on = true;
      if (on) texture->SetPixel(x, y, (fy < 12) ? engine::Color(0.25f, 0.18f, 0.12f, 1.0f) : shade(fx, cx - 30, cx + 30));
    }
  return std::make_shared<engine::Sprite>(texture, engine::Rect(0, 0, kSize, kSize), name);
}

// Half a ring, its centre at the middle of the bottom edge, as a filled image sweeps it
// from the left (white, for the image to tint); `inner` 0 gives a half disc. With
// `ticks`, dark notches every 1/12 of the way round, as a dial's scale.
std::shared_ptr<engine::Sprite> ArcSprite(const std::string& name, float inner, bool ticks) {
  constexpr int kW = 256, kH = 128;
  auto texture = std::make_shared<engine::Texture2D>(name, kW, kH, true, engine::Color::Clear());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - 0.5f * kW) / (0.5f * kW), dy = (static_cast<float>(y) + 0.5f) / kH;
      const float r = std::sqrt(dx * dx + dy * dy);
      // A pixel and a half of soft edge either side.
      const float edge = 1.5f / kH;
      float a = engine::Clamp01((1.0f - r) / edge) * (inner > 0.0f ? engine::Clamp01((r - inner) / edge) : 1.0f);
      if (ticks && r > inner + 0.06f) {
        const float turn = std::atan2(dy, -dx) / engine::kPi * 12.0f;  // 0 at the left, 12 at the right
        if (std::fabs(turn - std::round(turn)) < 0.06f) a *= 0.25f;
      }
      if (a > 0.0f) texture->SetPixel(x, y, engine::Color(1.0f, 1.0f, 1.0f, a));
    }
  return engine::Sprite::Create(texture, engine::Rect(0, 0, kW, kH), name);
}

// A round dot with a soft rim, white for the image to tint.
std::shared_ptr<engine::Sprite> DotSprite(const std::string& name) {
  constexpr int kSize = 32;
  auto texture = std::make_shared<engine::Texture2D>(name, kSize, kSize, true, engine::Color::Clear());
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - 0.5f * kSize, dy = static_cast<float>(y) + 0.5f - 0.5f * kSize;
      const float a = engine::Clamp01(0.5f * kSize - std::sqrt(dx * dx + dy * dy));
      if (a > 0.0f) texture->SetPixel(x, y, engine::Color(1.0f, 1.0f, 1.0f, a));
    }
  return engine::Sprite::Create(texture, engine::Rect(0, 0, kSize, kSize), name);
}

// The speedometer's place: right, above the touch pads and clear of the car in the middle.
constexpr Vec2 kDialAt{1720, 560};

engine::Image& Arc(engine::Scene& scene, const std::string& name, engine::Transform* parent, const std::shared_ptr<engine::Sprite>& sprite,
                   engine::Color color, float fill) {
  engine::Image& image = Widget(scene, name, parent, kDialAt, {380, 190}).AddComponent<engine::Image>();
  image.sprite = sprite;
  image.color = color;
  image.type = engine::Image::Type::Filled;
  image.fillMethod = engine::Image::FillMethod::Radial180;
  image.fillAmount = fill;
  image.raycastTarget = false;
  return image;
}

// A dark translucent panel behind a group of labels; drawn first, so it sits beneath them.
void Panel(engine::Scene& scene, const std::string& name, engine::Transform* parent, Vec2 at, Vec2 size) {
  Widget(scene, name, parent, at, size).AddComponent<engine::Image>().color = engine::Color(0.02f, 0.03f, 0.05f, 0.55f);
}

}  // namespace

void AddLeaderboardRowTemplate(engine::Runtime& runtime) {
  // Children in the order game/race/finish_row.h names: place, driver box (name label inside), time, highlight.
  runtime.GetResources().AddTemplate(kLeaderboardRowTemplate, [](SceneObject& row) {
    engine::Scene& scene = row.GetScene();
    engine::Transform* t = &row.GetTransform();
    auto& rect = row.AddComponent<engine::RectTransform>();
    rect.size = {600, 44};
    rect.anchoredPosition = {960, 540};
    row.AddComponent<engine::Animator>();
    // Laid out around the screen centre; the leaderboard's layout moves each row into place.
    Label(scene, "Place", t, {680, 540}, "1st");
    SceneObject& driver = Widget(scene, "Driver", t, {900, 540}, {260, 40});
    Label(scene, "Name", &driver.GetTransform(), {800, 540}, "Driver");
    Label(scene, "Time", t, {1080, 540}, "00:00:00");
    SceneObject& highlight = Widget(scene, "Highlight", t, {960, 540}, {600, 44});
    highlight.AddComponent<engine::Image>().color = engine::Color(1.0f, 0.8f, 0.1f, 0.35f);
    highlight.SetActive(false);
  });
}

void BuildRaceHud(engine::Scene& scene, game::LapsManager& laps, game::DriftManager& drift, int standingsLabels) {
  SceneObject& canvas = Widget(scene, "Canvas", nullptr, {960, 540}, {1920, 1080});
  engine::Transform* c = &canvas.GetTransform();

  // Race HUD: standings, lap, position. Each standings label starts with a three-character place marker.
  SceneObject& hud = Widget(scene, "RaceHUD", c, {960, 540}, {1920, 1080});
  // Standings at the upper left, the race's numbers at the upper right, speed at the bottom.
  Panel(scene, "StandingsPanel", &hud.GetTransform(), {190, 1040.0f - 21.0f * standingsLabels},
        {340, 42.0f * standingsLabels + 24.0f});
  // Left of the pause button in the corner, not under it.
  Panel(scene, "RacePanel", &hud.GetTransform(), {1580, 936}, {360, 250});
  Panel(scene, "ScorePanel", &hud.GetTransform(), {1580, 750}, {360, 100});
  // The player's row of the standings stands out whatever the paint: a bar over the
  // standings' panel, under their labels.
  auto& rowMarker = hud.AddComponent<game::StandingsMarker>();
  rowMarker.bar = Widget(scene, "PlayerRow", &hud.GetTransform(), {190, 1020}, {330, 40}).AddComponent<engine::Image>();
  for (int k = 0; k < standingsLabels; ++k) {
    char marker[16];
    std::snprintf(marker, sizeof marker, "%02d.", k + 1);
    laps.leaderBoardPositions.emplace_back(
        Label(scene, "Standing" + std::to_string(k + 1), &hud.GetTransform(), {40, 1020.0f - 42.0f * k}, marker));
  }
  rowMarker.rows = laps.leaderBoardPositions;
  laps.lapsText = Label(scene, "LapsText", &hud.GetTransform(), {1420, 1020}, "LAP 1/1");
  laps.positionText = Label(scene, "PositionText", &hud.GetTransform(), {1420, 978}, "POS 1/1");
  auto& readout = hud.AddComponent<game::RaceReadout>();
  readout.raceTime = Label(scene, "RaceTime", &hud.GetTransform(), {1420, 936}, "TIME 00:00.00");
  readout.lapTime = Label(scene, "LapTime", &hud.GetTransform(), {1420, 894}, "LAP  00:00.00");
  readout.bestLap = Label(scene, "BestLap", &hud.GetTransform(), {1420, 852}, "BEST --:--.--");
  // The speedometer at the bottom: a dial, its scale, the arc of the speed with its
  // needle, and the figure inside.
  SceneObject& dial = Widget(scene, "Speedometer", &hud.GetTransform(), kDialAt, {420, 210});
  engine::Transform* d = &dial.GetTransform();
  Arc(scene, "Dial", d, ArcSprite("speedo_face", 0.0f, false), engine::Color(0.02f, 0.03f, 0.05f, 0.72f), 1.0f);
  Arc(scene, "Scale", d, ArcSprite("speedo_scale", 0.8f, true), engine::Color(1.0f, 1.0f, 1.0f, 0.22f), 1.0f);
  const auto ring = ArcSprite("speedo_arc", 0.8f, false);
  readout.speedNeedle = Arc(scene, "Needle", d, ring, engine::Color::White(), 0.0f);
  readout.speedArc = Arc(scene, "Arc", d, ring, engine::Color(1.0f, 0.55f, 0.1f, 1.0f), 0.0f);
  engine::Text& speed = Label(scene, "Speed", d, kDialAt - Vec2{0, 55}, "0 KM/H");
  speed.fontSize = 44;
  speed.alignment = engine::TextAnchor::MiddleCenter;
  speed.GetSceneObject().GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
  readout.speed = speed;
  SceneObject& controls = Widget(scene, "Controls", c, {960, 120}, {1920, 240});
  laps.toDisable = {engine::Handle<SceneObject>(hud), engine::Handle<SceneObject>(controls)};

  SceneObject& music = scene.CreateObject("RaceMusic", c);
  auto& source = music.AddComponent<engine::AudioSource>();
  source.clip = engine::AudioClip::Create("race_theme", 180.0f);
  source.loop = true;
  source.playWhenEnabled = true;
  laps.audioTrackRace = music;

  // Drift panel.
  SceneObject& driftPanel = Widget(scene, "DriftPanel", c, {960, 860}, {500, 160});
  Panel(scene, "Backdrop", &driftPanel.GetTransform(), {960, 860}, {500, 130});
  drift.driftScoreMenu = driftPanel;
  drift.driftScoreText = Label(scene, "DriftScore", &driftPanel.GetTransform(), {900, 880}, "0");
  drift.driftFactorText = Label(scene, "DriftFactor", &driftPanel.GetTransform(), {900, 838}, "1x");
  driftPanel.SetActive(false);
  // With the race HUD, so the finish screen has no stale totals beside it; no drift yet reads 0.
  drift.totalCashText = Label(scene, "TotalCash", &hud.GetTransform(), {1420, 770}, "0" + std::string(game::kXpUnit));
  drift.totalDriftScoreText = Label(scene, "TotalDrift", &hud.GetTransform(), {1420, 728}, "0 PTS");
  // The scoring modes' gauges, each named by a label that shows and hides with it.
  SceneObject& health = Widget(scene, "DamageGauge", c, {200, 700}, {300, 30});
  auto& healthSlider = health.AddComponent<engine::Slider>();
  drift.healthSlider = healthSlider;
  Label(scene, "DamageLabel", &health.GetTransform(), {200, 730}, "DAMAGE");
  SceneObject& healthFill = Widget(scene, "Fill", &health.GetTransform(), {200, 700}, {300, 30});
  auto& fill = healthFill.AddComponent<engine::Image>();
  fill.color = engine::Color::Green();
  fill.type = engine::Image::Type::Filled;
  fill.fillMethod = engine::Image::FillMethod::Horizontal;
  fill.fillAmount = 0.0f;
  drift.healthSliderImage = fill;
  // The bar is as long as the gauge is full.
  healthSlider.onValueChanged.AddListener(
      [slider = engine::Handle<engine::Slider>(healthSlider), bar = engine::Handle<engine::Image>(fill)](float) {
        if (slider && bar) bar->fillAmount = slider->NormalizedValue();
      });
  SceneObject& damageIcon = Widget(scene, "DamageIcon", c, {380, 700}, {40, 40});
  damageIcon.AddComponent<engine::Image>().color = engine::Color::Red();
  drift.damageIcon = damageIcon;
  SceneObject& delay = Widget(scene, "DelayGauge", c, {200, 650}, {300, 30});
  auto& delayImage = delay.AddComponent<engine::Image>();
  delayImage.type = engine::Image::Type::Filled;
  delayImage.fillMethod = engine::Image::FillMethod::Horizontal;
  Label(scene, "DelayLabel", &delay.GetTransform(), {200, 620}, "DRIFT DELAY");
  drift.delaySliderImage = delayImage;

  // Finish screen, hidden until the player finishes.
  SceneObject& finish = Widget(scene, "FinishMenu", c, {960, 540}, {1200, 900});
  engine::Transform* f = &finish.GetTransform();
  laps.finishMenu = finish;
  Widget(scene, "Panel", f, {960, 540}, {1200, 900}).AddComponent<engine::Image>().color = engine::Color(0.04f, 0.06f, 0.1f, 0.86f);
  Widget(scene, "TitleBar", f, {960, 930}, {1200, 100}).AddComponent<engine::Image>().color = engine::Color(0.1f, 0.35f, 0.6f, 0.9f);
  engine::Text& title = Label(scene, "MapName", f, {400, 930}, "");
  title.fontSize = 44;
  laps.mapName = title;
  // Column heads over the rows (place, driver, time), as the row template lays them out.
  for (auto [name, x, text] : {std::tuple{"PlaceHead", 680.0f, "POS"}, std::tuple{"DriverHead", 800.0f, "DRIVER"},
                               std::tuple{"TimeHead", 1080.0f, "TIME"}})
    Label(scene, name, f, {x, 870}, text);
  SceneObject& rows = Widget(scene, "Leaderboard", f, {960, 600}, {640, 500});
  rows.AddComponent<engine::VerticalLayoutGroup>().spacing = 6.0f;
  laps.holderLeaderboard = rows.GetTransform();
  laps.leaderboardPositionPrefab = scene.GetRuntime().GetResources().FindTemplate(kLeaderboardRowTemplate);
  laps.playerPos1 = Label(scene, "PlayerPos1", f, {420, 300}, "");
  laps.playerPos2 = Label(scene, "PlayerPos2", f, {420, 260}, "");
  laps.totalTrackXP = Label(scene, "TotalTrackXP", f, {820, 300}, "");
  // A new best and a prize swell on screen when their triggers fire.
  auto pulse = [](engine::Text& label, const char* trigger) {
    SceneObject& o = label.GetSceneObject();
    o.AddComponent<engine::Animator>();
    auto& clip = o.AddComponent<engine::TriggerClip>();
    clip.trigger = trigger;
    clip.kind = engine::TriggerClip::Kind::Pulse;
    clip.target = o;
    clip.popSeconds = 0.35f;
  };
  engine::Text& driftXP = Label(scene, "TotalDriftXP", f, {820, 260}, "");
  pulse(driftXP, "highscore");
  laps.totalDriftXP = driftXP;
  engine::Text& bonus = Label(scene, "BonusTxt", f, {820, 220}, "");
  pulse(bonus, "animate");
  laps.bonusTxt = bonus;
  SceneObject& trophy = Widget(scene, "Trophy", f, {1400, 300}, {128, 128});
  laps.trophyImage = trophy.AddComponent<engine::Image>();
  laps.trophyImgs = {TrophySprite("trophy_gold", {1.0f, 0.8f, 0.1f, 1.0f}),
                     TrophySprite("trophy_silver", {0.78f, 0.8f, 0.84f, 1.0f}),
                     TrophySprite("trophy_bronze", {0.82f, 0.5f, 0.22f, 1.0f})};
  // The two ways off the finish screen.
  engine::Handle<game::LapsManager> manager(laps);
  auto button = [&](const std::string& name, Vec2 at, void (game::LapsManager::*action)()) {
    SceneObject& o = Widget(scene, name, f, at, {260, 70});
    o.AddComponent<engine::Image>().color = engine::Color(0.15f, 0.55f, 0.25f, 1.0f);
    auto& b = o.AddComponent<engine::Button>();
    AddClickSound(scene, b);
    b.onClick.AddListener([manager, action] {
      if (game::LapsManager* m = manager.Get()) (m->*action)();
    });
    engine::Text& label = Label(scene, name + "Label", &o.GetTransform(), at, name == "RestartButton" ? "RESTART" : "GARAGE");
    // Centred on the button.
    label.GetSceneObject().GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
    label.GetSceneObject().GetComponent<engine::RectTransform>()->size = {260, 70};
    label.alignment = engine::TextAnchor::MiddleCenter;
    if (name == "GarageButton") o.AddComponent<game::BackTarget>();
  };
  button("RestartButton", {760, 140}, &game::LapsManager::Restart);
  button("GarageButton", {1160, 140}, &game::LapsManager::Garage);
  finish.SetActive(false);
}

void AddRaceMiniMap(engine::Scene& scene, const TrackBuild& track, int racers) {
  SceneObject* hud = scene.FindPath("Canvas/RaceHUD");
  if (!hud || track.leftEdge.empty()) return;
  engine::Vec3 lo{1e30f, -1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (const auto* edge : {&track.leftEdge, &track.rightEdge})
    for (const engine::Vec3& p : *edge) {
      lo = {std::min(lo.x, p.x), 0.0f, std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  // The whole loop and a margin, from above the tallest scenery but nearer than where
  // the fog begins.
  SceneObject& point = scene.CreateObject("Map Point");
  point.GetTransform().SetPositionAndRotation({0.5f * (lo.x + hi.x), hi.y + 45.0f, 0.5f * (lo.z + hi.z)},
                                              engine::Quat::Euler(90, 0, 0));
  const float halfSize = 0.5f * std::max(hi.x - lo.x, hi.z - lo.z) + 12.0f;
  constexpr Vec2 kAt{190, 440}, kSize{300, 300};
  game::GpsCam& gps = AddMiniMap(scene, hud->GetTransform(), point.GetTransform(), kAt, kSize, halfSize, 256);
  // The track does not move: its picture is drawn once, the dots move over it.
  gps.GetSceneObject().GetComponent<engine::Camera>()->drawEveryFrame = false;
  // A brighter picture than the own race's: here the map is the track, not the car's surroundings.
  gps.MiniMapOnColor = engine::Color(0.85f, 0.85f, 0.85f, 1.0f);
  SceneObject* surface = hud->GetTransform().Find("Mini Map") ? &hud->GetTransform().Find("Mini Map")->GetSceneObject() : nullptr;
  if (!surface) return;
  auto& map = surface->AddComponent<game::TrackMap>();
  map.camera = gps.GetSceneObject().GetComponent<engine::Camera>();
  map.surface = surface->GetComponent<engine::RectTransform>();
  const auto dot = DotSprite("map_dot");
  auto image = [&](const std::string& name, float size, engine::Color color) {
    engine::Image& i = Widget(scene, name, &surface->GetTransform(), kAt, {size, size}).AddComponent<engine::Image>();
    i.sprite = dot;
    i.color = color;
    i.raycastTarget = false;
    i.GetSceneObject().SetActive(false);
    return engine::Handle<engine::Image>(i);
  };
  for (int k = 1; k < racers; ++k) map.dots.push_back(image("Dot " + std::to_string(k + 1), 14, engine::Color::White()));
  map.playerRing = image("Player Ring", 30, engine::Color::White());
  map.playerDot = image("Player Dot", 20, engine::Color::White());
}

}  // namespace content

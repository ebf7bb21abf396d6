#include "content/scenes/race_hud.h"

#include "game/presentation/race_readout.h"
#include "content/ui/ui_builder.h"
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
  for (int k = 0; k < standingsLabels; ++k) {
    char marker[16];
    std::snprintf(marker, sizeof marker, "%02d.", k + 1);
    laps.leaderBoardPositions.emplace_back(
        Label(scene, "Standing" + std::to_string(k + 1), &hud.GetTransform(), {40, 1020.0f - 42.0f * k}, marker));
  }
  laps.lapsText = Label(scene, "LapsText", &hud.GetTransform(), {1420, 1020}, "LAP 1/1");
  laps.positionText = Label(scene, "PositionText", &hud.GetTransform(), {1420, 978}, "POS 1/1");
  auto& readout = hud.AddComponent<game::RaceReadout>();
  readout.raceTime = Label(scene, "RaceTime", &hud.GetTransform(), {1420, 936}, "TIME 00:00.00");
  readout.lapTime = Label(scene, "LapTime", &hud.GetTransform(), {1420, 894}, "LAP  00:00.00");
  readout.bestLap = Label(scene, "BestLap", &hud.GetTransform(), {1420, 852}, "BEST --:--.--");
  engine::Text& speed = Label(scene, "Speed", &hud.GetTransform(), {850, 60}, "0 KM/H");
  speed.fontSize = 44;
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

}  // namespace content

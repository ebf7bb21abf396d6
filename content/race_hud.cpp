#include "content/race_hud.h"

#include <cstdio>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/texture_2d.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/drift/drift_manager.h"
#include "game/race/laps_manager.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Vec2;

GameObject& Widget(engine::Scene& scene, const std::string& name, engine::Transform* parent, Vec2 at, Vec2 size) {
  GameObject& o = scene.CreateObject(name, parent);
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = at;
  rect.size = size;
  return o;
}

engine::Text& Label(engine::Scene& scene, const std::string& name, engine::Transform* parent, Vec2 at,
                    const std::string& text) {
  GameObject& o = Widget(scene, name, parent, at, {300, 40});
  auto& label = o.AddComponent<engine::Text>();
  label.text = text;
  return label;
}

std::shared_ptr<engine::Sprite> SolidSprite(const std::string& name, engine::Color color) {
  auto texture = std::make_shared<engine::Texture2D>(name, 64, 64, true, color);
  return std::make_shared<engine::Sprite>(texture, engine::Rect(0, 0, 64, 64), name);
}

}  // namespace

void AddLeaderboardRowTemplate(engine::Runtime& runtime) {
  // Children by position: 0 place, 1 driver (its child 0 is the label), 2 time, 3 player highlight.
  runtime.GetResources().AddTemplate(kLeaderboardRowTemplate, [](GameObject& row) {
    engine::Scene& scene = row.GetScene();
    engine::Transform* t = &row.GetTransform();
    row.AddComponent<engine::RectTransform>().size = {600, 44};
    row.AddComponent<engine::Animator>();
    Label(scene, "Place", t, {-250, 0}, "1st");
    GameObject& driver = Widget(scene, "Driver", t, {-60, 0}, {260, 40});
    Label(scene, "Name", &driver.GetTransform(), {-60, 0}, "Driver");
    Label(scene, "Time", t, {200, 0}, "00:00:00");
    GameObject& highlight = Widget(scene, "Highlight", t, {0, 0}, {600, 44});
    highlight.AddComponent<engine::Image>().color = engine::Color(1.0f, 0.8f, 0.1f, 0.35f);
    highlight.SetActive(false);
  });
}

void BuildRaceHud(engine::Scene& scene, game::LapsManager& laps, game::DriftManager& drift, int standingsLabels) {
  GameObject& canvas = Widget(scene, "Canvas", nullptr, {960, 540}, {1920, 1080});
  engine::Transform* c = &canvas.GetTransform();

  // Race HUD: standings, lap, position. Each standings label starts with a three-character place marker.
  GameObject& hud = Widget(scene, "RaceHUD", c, {960, 540}, {1920, 1080});
  for (int k = 0; k < standingsLabels; ++k) {
    char marker[16];
    std::snprintf(marker, sizeof marker, "%02d.", k + 1);
    laps.leaderBoardPositions.emplace_back(
        Label(scene, "Standing" + std::to_string(k + 1), &hud.GetTransform(), {120, 1000.0f - 40.0f * k}, marker));
  }
  laps.lapsText = Label(scene, "LapsText", &hud.GetTransform(), {1780, 1020}, "LAP 1/1");
  laps.positionText = Label(scene, "PositionText", &hud.GetTransform(), {1780, 980}, "POS 1/1");
  GameObject& controls = Widget(scene, "Controls", c, {960, 120}, {1920, 240});
  laps.toDisable = {engine::Handle<GameObject>(hud), engine::Handle<GameObject>(controls)};

  GameObject& music = scene.CreateObject("RaceMusic", c);
  auto& source = music.AddComponent<engine::AudioSource>();
  source.clip = engine::AudioClip::Create("race_theme", 180.0f);
  source.loop = true;
  source.playOnAwake = true;
  laps.audioTrackRace = music;

  // Drift panel.
  GameObject& driftPanel = Widget(scene, "DriftPanel", c, {960, 860}, {500, 160});
  drift.driftScoreMenu = driftPanel;
  drift.driftScoreText = Label(scene, "DriftScore", &driftPanel.GetTransform(), {960, 880}, "0");
  drift.driftFactorText = Label(scene, "DriftFactor", &driftPanel.GetTransform(), {960, 840}, "1x");
  driftPanel.SetActive(false);
  drift.totalCashText = Label(scene, "TotalCash", c, {1780, 900}, " XP");
  drift.totalDriftScoreText = Label(scene, "TotalDrift", c, {1780, 860}, " PTS");
  GameObject& health = Widget(scene, "DamageGauge", c, {200, 700}, {300, 30});
  drift.healthSlider = health.AddComponent<engine::Slider>();
  GameObject& healthFill = Widget(scene, "Fill", &health.GetTransform(), {200, 700}, {300, 30});
  auto& fill = healthFill.AddComponent<engine::Image>();
  fill.color = engine::Color::Green();
  drift.healthSliderImage = fill;
  GameObject& damageIcon = Widget(scene, "DamageIcon", c, {380, 700}, {40, 40});
  damageIcon.AddComponent<engine::Image>().color = engine::Color::Red();
  drift.damageIcon = damageIcon;
  GameObject& delay = Widget(scene, "DelayGauge", c, {200, 650}, {300, 30});
  auto& delayImage = delay.AddComponent<engine::Image>();
  delayImage.type = engine::Image::Type::Filled;
  drift.delaySliderImage = delayImage;

  // Finish screen, hidden until the player finishes.
  GameObject& finish = Widget(scene, "FinishMenu", c, {960, 540}, {1200, 900});
  engine::Transform* f = &finish.GetTransform();
  laps.finishMenu = finish;
  laps.mapName = Label(scene, "MapName", f, {960, 960}, "");
  GameObject& rows = Widget(scene, "Leaderboard", f, {960, 600}, {640, 500});
  laps.holderLeaderboard = rows.GetTransform();
  laps.leaderboardPositionPrefab = scene.GetRuntime().GetResources().FindTemplate(kLeaderboardRowTemplate);
  laps.playerPos1 = Label(scene, "PlayerPos1", f, {500, 300}, "");
  laps.playerPos2 = Label(scene, "PlayerPos2", f, {500, 260}, "");
  laps.totalTrackXP = Label(scene, "TotalTrackXP", f, {960, 300}, "");
  engine::Text& driftXP = Label(scene, "TotalDriftXP", f, {960, 260}, "");
  driftXP.GetGameObject().AddComponent<engine::Animator>();
  laps.totalDriftXP = driftXP;
  engine::Text& bonus = Label(scene, "BonusTxt", f, {960, 220}, "");
  bonus.GetGameObject().AddComponent<engine::Animator>();
  laps.bonusTxt = bonus;
  GameObject& trophy = Widget(scene, "Trophy", f, {1400, 300}, {128, 128});
  laps.trophyImage = trophy.AddComponent<engine::Image>();
  laps.trophyImgs = {SolidSprite("trophy_gold", {1.0f, 0.84f, 0.0f, 1.0f}),
                     SolidSprite("trophy_silver", {0.75f, 0.75f, 0.78f, 1.0f}),
                     SolidSprite("trophy_bronze", {0.8f, 0.5f, 0.2f, 1.0f})};
  finish.SetActive(false);
}

}  // namespace content

/*
 * Builds the race screen in code and hands its widgets to the laps manager and the drift manager;
 * nothing here updates them afterwards. AddLeaderboardRowTemplate registers the recipe for one
 * result row, and BuildRaceHud looks it up under the same key, so the registration has to come
 * first. Widgets are placed in one 1920 by 1080 space, and the panels that appear later are built
 * here too and switched off once they are filled.
 */
#include "content/race_hud.h"

#include <cstdio>
#include <string>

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

namespace content {

namespace {

using engine::GameObject;
using engine::Vec2;

// The position is given in the whole screen's coordinates even for a nested widget, not as an
// offset from its parent: the drift score sits at {900, 880} inside a panel centred on {960, 860}.
// Moving a panel in this code therefore means changing its children's numbers as well.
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
  o.GetComponent<engine::RectTransform>()->pivot = {0.0f, 0.5f};  // left-aligned at `at`
  auto& label = o.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = 30;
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
    // The builder captures nothing and takes its scene from the row it is given, so it can run
    // after this function has returned. The order of the calls below sets the child positions
    // listed above; a new child belongs at the end, or code that finds children by position would
    // pick the wrong one.
    engine::Scene& scene = row.GetScene();
    engine::Transform* t = &row.GetTransform();
    auto& rect = row.AddComponent<engine::RectTransform>();
    rect.size = {600, 44};
    rect.anchoredPosition = {960, 540};
    row.AddComponent<engine::Animator>();
    // Laid out around the screen centre; the leaderboard's layout moves each row into place.
    Label(scene, "Place", t, {680, 540}, "1st");
    GameObject& driver = Widget(scene, "Driver", t, {900, 540}, {260, 40});
    Label(scene, "Name", &driver.GetTransform(), {800, 540}, "Driver");
    Label(scene, "Time", t, {1080, 540}, "00:00:00");
    GameObject& highlight = Widget(scene, "Highlight", t, {960, 540}, {600, 44});
    highlight.AddComponent<engine::Image>().color = engine::Color(1.0f, 0.8f, 0.1f, 0.35f);
    // The highlight starts switched off, so a row looks like an ordinary driver's until something
    // turns child 3 on.
    highlight.SetActive(false);
  });
}

void BuildRaceHud(engine::Scene& scene, game::LapsManager& laps, game::DriftManager& drift, int standingsLabels) {
  GameObject& canvas = Widget(scene, "Canvas", nullptr, {960, 540}, {1920, 1080});
  engine::Transform* c = &canvas.GetTransform();

  // Race HUD: standings, lap, position. Each standings label starts with a three-character place marker.
  GameObject& hud = Widget(scene, "RaceHUD", c, {960, 540}, {1920, 1080});
  // Labels run down the left edge 42 units apart: k = 0 gives "01." at y 1020, and k = 2 gives
  // "03." at y 936. The marker stays three characters long up to 99 labels.
  for (int k = 0; k < standingsLabels; ++k) {
    char marker[16];
    std::snprintf(marker, sizeof marker, "%02d.", k + 1);
    laps.leaderBoardPositions.emplace_back(
        Label(scene, "Standing" + std::to_string(k + 1), &hud.GetTransform(), {40, 1020.0f - 42.0f * k}, marker));
  }
  laps.lapsText = Label(scene, "LapsText", &hud.GetTransform(), {1580, 1020}, "LAP 1/1");
  laps.positionText = Label(scene, "PositionText", &hud.GetTransform(), {1580, 978}, "POS 1/1");
  GameObject& controls = Widget(scene, "Controls", c, {960, 120}, {1920, 240});
  // The standings, lap and position labels are children of the HUD object, so the manager needs
  // just these two handles to switch off everything shown while driving.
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
  drift.driftScoreText = Label(scene, "DriftScore", &driftPanel.GetTransform(), {900, 880}, "0");
  drift.driftFactorText = Label(scene, "DriftFactor", &driftPanel.GetTransform(), {900, 838}, "1x");
  driftPanel.SetActive(false);
  drift.totalCashText = Label(scene, "TotalCash", c, {1580, 920}, " XP");
  drift.totalDriftScoreText = Label(scene, "TotalDrift", c, {1580, 878}, " PTS");
  GameObject& health = Widget(scene, "DamageGauge", c, {200, 700}, {300, 30});
  drift.healthSlider = health.AddComponent<engine::Slider>();
  // The fill is a child with the gauge's own centre and size, so it covers the gauge exactly. The
  // drift manager gets the slider and this image as separate handles.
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
  laps.mapName = Label(scene, "MapName", f, {820, 900}, "");
  GameObject& rows = Widget(scene, "Leaderboard", f, {960, 600}, {640, 500});
  rows.AddComponent<engine::VerticalLayoutGroup>().spacing = 6.0f;
  laps.holderLeaderboard = rows.GetTransform();
  // The template is fetched once, here, and the manager keeps the result. Its rows go under the
  // holder set just above, whose layout group spaces them 6 units apart.
  laps.leaderboardPositionPrefab = scene.GetRuntime().GetResources().FindTemplate(kLeaderboardRowTemplate);
  laps.playerPos1 = Label(scene, "PlayerPos1", f, {420, 300}, "");
  laps.playerPos2 = Label(scene, "PlayerPos2", f, {420, 260}, "");
  laps.totalTrackXP = Label(scene, "TotalTrackXP", f, {820, 300}, "");
  // A new best and a prize swell on screen when their triggers fire.
  auto pulse = [](engine::Text& label, const char* trigger) {
    // The label's own object carries the animator and the clip and is also the clip's target, so
    // each text swells by itself. The trigger names passed below have to match the ones fired when
    // the results are shown.
    GameObject& o = label.GetGameObject();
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
  GameObject& trophy = Widget(scene, "Trophy", f, {1400, 300}, {128, 128});
  laps.trophyImage = trophy.AddComponent<engine::Image>();
  // The order is gold, silver, bronze, so index 0 belongs to first place. Each sprite is a plain
  // 64 by 64 square of one colour.
  laps.trophyImgs = {SolidSprite("trophy_gold", {1.0f, 0.84f, 0.0f, 1.0f}),
                     SolidSprite("trophy_silver", {0.75f, 0.75f, 0.78f, 1.0f}),
                     SolidSprite("trophy_bronze", {0.8f, 0.5f, 0.2f, 1.0f})};
  // The two ways off the finish screen.
  engine::Handle<game::LapsManager> manager(laps);
  // Both buttons differ only in name, place and the manager method they call, which is passed as a
  // member pointer. The lambda takes locals by reference, which is fine because it is used only
  // before this function returns.
  auto button = [&](const std::string& name, Vec2 at, void (game::LapsManager::*action)()) {
    GameObject& o = Widget(scene, name, f, at, {260, 70});
    o.AddComponent<engine::Image>().color = engine::Color(0.15f, 0.55f, 0.25f, 1.0f);
    // The listener outlives this function, so it copies the handle and the member pointer instead
    // of referring to locals. Asking the handle at each click means that a click after the manager
    // is gone does nothing.
    o.AddComponent<engine::Button>().onClick.AddListener([manager, action] {
      if (game::LapsManager* m = manager.Get()) (m->*action)();
    });
    // The caption is left-aligned, so it starts 100 units left of the button's centre: for the
    // button at x 760, which spans 630 to 890, that is x 660, 30 units in from the edge.
    Label(scene, name + "Label", &o.GetTransform(), {at.x - 100, at.y}, name == "RestartButton" ? "RESTART" : "GARAGE");
  };
  button("RestartButton", {760, 140}, &game::LapsManager::Restart);
  button("GarageButton", {1160, 140}, &game::LapsManager::Garage);
  finish.SetActive(false);
}

}  // namespace content

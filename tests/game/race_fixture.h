/*
 * Tests derive from RaceTest, build a race from its parts, advance it with frames or checkpoint
 * messages, and read the outcome back as plain values. A typical run calls MakeManager, then
 * AddFinishScreen if the player will finish, then MakeCourse and MakeCar, and then runs one frame
 * so the manager reads its lap count and the cars register. Cross then feeds checkpoints to a car,
 * and OnLastStretch shortens the way to a finish. Rows, CarNames and LabelTexts copy what the
 * manager now holds. The lap count and current level are static, so they are shared between tests
 * and reset around each one.
 */
#pragma once
// A lap race built in code: race manager with standings labels and finish screen,
// cars set up as a race needs them (lap counter, the vehicle package's
// controllers, colour component, painted body), and stand-alone checkpoints.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/race/finish_row.h"
#include "game/progression/car_random_color.h"
#include "game/progression/level_manager.h"
#include "game/progression/p_deadbody.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "game/race/waypoint.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/car_controller.h"

namespace race_test {

// One finish-screen row copied out as values, so a test can compare it without walking the scene.
// The animator is a borrowed pointer and is valid only while the row object lives.
struct Row {
  std::string place, driver, time;
  bool highlighted = false;
  engine::Animator* animator = nullptr;
};

class RaceTest : public testing_support::RuntimeTest {
 protected:
  // Both values are static and would carry over from an earlier test. A lap count of 1 is also
  // what cars race against when no manager has run.
  void SetUp() override {
    game::LapsManager::lapsCount = 1;
    game::LevelManager::level.reset();
  }
  void TearDown() override {
    game::LevelManager::level.reset();
    game::LapsManager::lapsCount = 1;
  }

  // Race manager with `labels` standings labels "1st ---", "2nd ---", ...;
  // "s_lapsCount" is stored first so its first frame reads it.
  game::LapsManager& MakeManager(int labels, int laps) {
    game::progress::Set(game::keys::LapsCount, laps);
    // Components made inside the scope do their create step when it closes, so the fields assigned
    // below are already in place by then.
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& o = Create("RaceManager");
    game::LapsManager& m = o.AddComponent<game::LapsManager>();
    for (int i = 0; i < labels; ++i) {
      auto& label = Create("Standing" + std::to_string(i)).AddComponent<engine::Text>();
      label.text = game::LapsManager::serialNum(i + 1) + " ---";
      // Labels are added in order of place: index 0 is first place, index 1 second.
      m.leaderBoardPositions.emplace_back(label);
    }
    m.lapsText = Create("Laps").AddComponent<engine::Text>();
    m.lapsText->text = "LAP -";
    m.positionText = Create("Position").AddComponent<engine::Text>();
    m.positionText->text = "POS -";
    return m;
  }

  // The finish screen's parts, the row template and the three trophies.
  void AddFinishScreen(game::LapsManager& m) {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& menu = Create("FinishMenu");
    // The menu starts hidden, so a test that later finds it active knows the finish made it
    // appear.
    menu.SetActive(false);
    m.finishMenu = menu;
    m.audioTrackRace = Create("Music");
    m.toDisable = {Create("Controls"), Create("Hud")};
    m.holderLeaderboard = Create("Rows", &menu.GetTransform()).GetTransform();
    // Child order matters here: Rows finds the parts by the finish_row indices, and the driver's
    // name sits one level deeper, under "Driver". Moving or inserting a child means changing those
    // indices too. The lambda captures nothing and takes the runtime from Current().
    runtime.GetResources().AddTemplate("Row", [](engine::SceneObject& root) {
      engine::Runtime& rt = engine::Runtime::Current();
      root.AddComponent<engine::Animator>();
      rt.CreateObject("Place", &root.GetTransform()).AddComponent<engine::Text>();
      engine::SceneObject& driver = rt.CreateObject("Driver", &root.GetTransform());
      rt.CreateObject("Name", &driver.GetTransform()).AddComponent<engine::Text>();
      rt.CreateObject("Time", &root.GetTransform()).AddComponent<engine::Text>();
      rt.CreateObject("Highlight", &root.GetTransform());
    });
    m.leaderboardPositionPrefab = runtime.GetResources().FindTemplate("Row");
    m.playerPos1 = Label("PlayerPos1");
    m.playerPos2 = Label("PlayerPos2");
    m.totalTrackXP = Label("TrackXP");
    m.totalDriftXP = Label("DriftXP");
    m.totalDriftXP->GetSceneObject().AddComponent<engine::Animator>();
    m.mapName = Label("MapName");
    m.bonusTxt = Label("Bonus");
    m.bonusTxt->GetSceneObject().AddComponent<engine::Animator>();
    m.trophyImage = Create("Trophy").AddComponent<engine::Image>();
    // Trophies are stored best first: index 0 is gold, 1 silver and 2 bronze.
    for (const char* name : {"gold", "silver", "bronze"}) {
      auto sprite = std::make_shared<engine::Sprite>();
      sprite->name = name;
      m.trophyImgs.push_back(sprite);
    }
  }

  engine::Text& Label(const std::string& name) {
    auto& t = Create(name).AddComponent<engine::Text>();
    t.text = "-";
    return t;
  }

  // A racing car; its colliders would sit on the "Chassis" child.
  game::CarLaps& MakeCar(const std::string& name, bool player, engine::Color paint = {0.2f, 0.4f, 0.6f, 1.0f}) {
    // The returned lap counter has not joined a race yet. It registers on its first frame, so
    // tests run Frames(1) before they look at the manager's cars.
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& car = Create(name);
    game::CarLaps& laps = car.AddComponent<game::CarLaps>();
    car.AddComponent<vehicle_kit::CarController>().playerControlled = player;
    // Exactly one of the two controllers drives: a player car has its AI controller disabled, a
    // rival has it enabled.
    car.AddComponent<vehicle_kit::AICarController>().SetEnabled(!player);
    // While this component is disabled the car takes its colour from the body paint on the first
    // frame. Enabled, it leaves carColor as it was set.
    car.AddComponent<game::CarRandomColor>().SetEnabled(false);
    // The chassis must stay the car's first child, because Cross sends its message from child 0.
    engine::SceneObject& chassis = Create("Chassis", &car.GetTransform());
    engine::SceneObject& body = Create("Body", &chassis.GetTransform());
    body.AddComponent<game::p_Deadbody>();
    auto& renderer = body.AddComponent<engine::MeshRenderer>();
    renderer.material = engine::Material::Create("paint");
    renderer.material->color = paint;
    return laps;
  }

  game::Waypoint& MakeCheckpoint(int num, bool isLast) {
    auto& w = Create("Checkpoint" + std::to_string(num)).AddComponent<game::Waypoint>();
    w.num = num;
    w.isLast = isLast;
    return w;
  }
  // A course of n stand-alone checkpoints 0..n-1.
  std::vector<game::Waypoint*> MakeCourse(int n) {
    std::vector<game::Waypoint*> course;
    // For n = 3 this makes checkpoints 0, 1 and 2, with isLast set on 2. A checkpoint's index in
    // the vector equals its num.
    for (int i = 0; i < n; ++i) course.push_back(&MakeCheckpoint(i, i == n - 1));
    return course;
  }

  // The checkpoint's message, sent upward from the car's chassis as a trigger would.
  static void Cross(game::CarLaps& car, game::Waypoint& checkpoint) {
    // This goes around Waypoint::OnTriggerEnter, so the "Detector" tag plays no part here. Tests
    // of that filter call the trigger method themselves.
    car.GetTransform().Child(0).GetSceneObject().SendMessageUpwards("OnWaypoint", engine::MessageArg(checkpoint));
  }

  // Puts a car right before its final pass of the line.
  static void OnLastStretch(game::CarLaps& car, int lapsCount, int lastCheckpoint) {
    // With lapsCount 2 and last checkpoint 2 the car stands at lap 1, checkpoint 2. Crossing
    // checkpoint 0 then makes lap 2, which equals the count and finishes the race.
    car.currentLap = lapsCount - 1;
    car.currentWaypoint = lastCheckpoint;
    car.isLastWaypoint = true;
  }

  // Needs AddFinishScreen to have run, since the holder is dereferenced. Rows come back in child
  // order, which is the order shown on screen.
  std::vector<Row> Rows(const game::LapsManager& m) const {
    std::vector<Row> rows;
    const engine::Transform& holder = *m.holderLeaderboard;
    for (int i = 0; i < holder.ChildCount(); ++i) {
      engine::Transform& r = holder.Child(i);
      Row row;
      namespace part = game::finish_row;
      row.place = r.Child(part::kPlace).GetSceneObject().GetComponent<engine::Text>()->text;
      row.driver = r.Child(part::kDriverBox).Child(part::kDriverName).GetSceneObject().GetComponent<engine::Text>()->text;
      row.time = r.Child(part::kTime).GetSceneObject().GetComponent<engine::Text>()->text;
      row.highlighted = r.Child(part::kHighlight).GetSceneObject().ActiveSelf();
      row.animator = r.GetSceneObject().GetComponent<engine::Animator>();
      rows.push_back(row);
    }
    return rows;
  }

  // Lists the cars still racing, in the manager's own order; a car that has finished is no longer
  // among them.
  static std::vector<std::string> CarNames(const game::LapsManager& m) {
    std::vector<std::string> names;
    for (const auto& c : m.cars) names.push_back(c->GetSceneObject().Name());
    return names;
  }
  static std::vector<std::string> LabelTexts(const game::LapsManager& m) {
    std::vector<std::string> texts;
    for (const auto& l : m.leaderBoardPositions) texts.push_back(l->text);
    return texts;
  }
};

}  // namespace race_test

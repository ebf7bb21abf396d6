#pragma once
// A race scene reduced to the drift scorer, its HUD labels and a car that
// reports sliding the way the vehicle package's car controller does.
#include <cmath>
#include <functional>

#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/drift/drift_manager.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"
#include "vehicle_kit/drift_source.h"

namespace drift_test {

// Drift source as the car controller implements it: slide state sampled per
// physics step, reported to the scorer per step and per frame.
class ScriptedDriftSource : public engine::Component {
 public:
  bool sliding = false;  // what the tyres would say
  float speedKmh = 100.0f;
  bool driftingNow = false;
  engine::Handle<vehicle_kit::DriftScorer> scorer;
  // Runs each frame just before the scorer's own per-frame step.
  std::function<void()> beforeScorerFrame;

  void OnFirstFrame() override { scorer = GetRuntime().FindObjectOfType<vehicle_kit::DriftScorer>(); }
  void OnPhysicsStep() override {
    driftingNow = sliding;
    if (!scorer) return;
    if (driftingNow) scorer->StartDrfit();
    else scorer->StopDrift();
  }
  void OnFrame() override {
    if (scorer) scorer->ReportSliding(driftingNow, speedKmh);
    if (beforeScorerFrame) beforeScorerFrame();
  }
};

class DriftScene : public testing_support::RuntimeTest {
 protected:
  game::DriftManager* dm = nullptr;
  ScriptedDriftSource* car = nullptr;
  engine::SceneObject* carObject = nullptr;
  engine::SceneObject* panel = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Text* factorText = nullptr;
  engine::Text* totalText = nullptr;
  engine::Text* cashText = nullptr;
  engine::Slider* health = nullptr;
  engine::Image* healthFill = nullptr;
  engine::SceneObject* damageIcon = nullptr;
  engine::Image* delayGauge = nullptr;

  engine::Text* Label(const char* name) { return &Create(name).AddComponent<engine::Text>(); }

  // The scene as built by the editor; `configure` sets the scorer's editor fields.
  void Build(const std::function<void(game::DriftManager&)>& configure = {}) {
    engine::Runtime::BuildScope scope(runtime);
    carObject = &Create("Player Car");
    car = &carObject->AddComponent<ScriptedDriftSource>();
    panel = &Create("Drift Panel");
    panel->SetActive(false);
    scoreText = Label("Drift Score");
    factorText = Label("Drift Factor");
    totalText = Label("Total Drift");
    cashText = Label("Total Cash");
    health = &Create("Damage Gauge").AddComponent<engine::Slider>();
    healthFill = &Create("Damage Fill").AddComponent<engine::Image>();
    damageIcon = &Create("Damage Icon");
    delayGauge = &Create("Delay Gauge").AddComponent<engine::Image>();
    dm = &Create("Drift Manager").AddComponent<game::DriftManager>();
    dm->driftScoreMenu = panel;
    dm->driftScoreText = scoreText;
    dm->driftFactorText = factorText;
    dm->totalDriftScoreText = totalText;
    dm->totalCashText = cashText;
    dm->healthSlider = health;
    dm->healthSliderImage = healthFill;
    dm->damageIcon = damageIcon;
    dm->delaySliderImage = delayGauge;
    if (configure) configure(*dm);
  }

  void Slide(float seconds, float speedKmh = 100.0f, float delta = kFrame) {
    car->sliding = true;
    car->speedKmh = speedKmh;
    RunFor(seconds, delta);
  }
  void Coast(float seconds, float delta = kFrame) {
    car->sliding = false;
    RunFor(seconds, delta);
  }

  struct Ending {
    float points = 0.0f;      // of the drift, before the multiplier
    float multiplier = 0.0f;  // the one it is banked with
  };
  // Stops sliding and runs until the drift has ended and been banked.
  Ending EndDrift(float delta = kFrame) {
    car->sliding = false;
    for (int i = 0; i < 1000 && dm->isDrifting; ++i) runtime.Frame(delta);
    EXPECT_FALSE(dm->isDrifting) << "drift never ended";
    Ending e{dm->driftScore(), dm->driftFactor};
    runtime.Frame(delta);  // the bank
    return e;
  }

  static int Stored(const game::IntKey& key) { return game::progress::Get(key); }
};

}  // namespace drift_test

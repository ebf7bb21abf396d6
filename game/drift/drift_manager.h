#pragma once
#include <string>

#include "engine/physics/physics_world.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "engine/scene/transform.h"
#include "game/drift/drift_mode.h"
#include "vehicle_kit/drift_source.h"

namespace engine {
class SceneObject;
class Image;
class Input;
class Slider;
class Text;
}  // namespace engine

namespace game {

// The scene's drift scorer: fed by the drifting car, it accumulates the current
// drift's points, grows the multiplier while the drift lasts and banks each
// finished drift into "TotalScores" and, converted, into "Cash".
class DriftManager : public vehicle_kit::DriftScorer {
 public:
  // The score tick was once added per rendered frame at 60 frames per second.
  static constexpr float kScoreTicksPerSecond = 60.0f;
  DriftMode driftMode = DriftMode::Normal;

 private:
  float _driftScore = 0.0f;  // through driftScore(), which clamps

 public:
  float totalDriftScore = 0.0f;
  engine::Handle<engine::Text> driftScoreText;
  engine::Handle<engine::Text> totalCashText;
  engine::Handle<engine::Text> totalDriftScoreText;
  float xpRatio = 0.1f;
  engine::Handle<engine::SceneObject> driftScoreMenu;
  bool isDrifting = false;
  bool saved = false;
  float speed = 0.0f;
  engine::Handle<engine::Slider> healthSlider;
  engine::Handle<engine::Image> healthSliderImage;
  float maxHealth = 300.0f;
  engine::Handle<engine::SceneObject> damageIcon;
  engine::Handle<engine::Image> delaySliderImage;
  bool canDrift = false;
  float driftDelaySpeed = 10.0f;
  bool isDriftingTemp = false;
  bool isRunningDrift = false;
  float driftTime = 1.0f;
  float driftFactorDelay = 1.0f;
  engine::Handle<engine::Text> driftFactorText;
  float driftFactor = 1.0f;
  engine::RaycastHit hit;
  bool roadDetection = false;
  std::string roadTag = "Road";
  bool isOnRoad = false;
  engine::Handle<engine::Transform> raycastSpot;
  int maxDriftFactor = 7;
  int maxDriftScore = 200;
  int totalCash = 0;
  // False for a scorer that watches an AI car: the same rules, but its points are its own
  // (nothing read from or written to the store, no XP paid).
  bool paysPlayer = true;
  // What this race has banked: its drift points and the XP they paid, whatever other
  // copies of the game on the same store add meanwhile.
  int PointsBanked() const;
  int XpPaid() const { return xpPaid_; }

  // Points of the current drift before the multiplier; the setter clamps to 0..maxDriftScore.
  float driftScore() const { return _driftScore; }
  void driftScore(float value);

  // Drift source calls (vehicle_kit::DriftScorer).
  void StartDrfit() override;
  void StopDrift() override;
  void ReportSliding(bool slidingNow, float speedKmh) override;

  // Multiplier back to 1, counting again from now.
  void ResetDriftFactor();
  // Scores by `other`'s rules (mode, timings, caps, the road check), as a scorer watching
  // another car of the same race does.
  void TakeRulesOf(const DriftManager& other);

  void OnFirstFrame() override;
  void OnFrame() override;

  // Timed routines, by the names they are started and stopped with.
  engine::Routine DriftFactor();
  engine::Routine stopDriftNow();
  engine::Routine RayscastUpdate();
  engine::Routine Autosave();

 private:
  // Steps of the per-frame table.
  void ScoreTick();
  void PanelOpen();
  void ScoreLabel();
  void Bank();
  void PanelClose();
  void DamageColour();
  void DamageWhileDrifting();
  void DamageRecovery();
  void DelayOpen();
  void DelayDrain();
  void DelayReset();
  void Award(int points);
  void WritePoints();
  bool panelOpen_ = false;  // a drift is being scored: the panel shows and the multiplier counts
  float delayFill_ = 1.0f;  // what is left of the start delay, 1 full
  int startScore_ = 0;  // the lifetime points when the race began
  int written_ = 0;     // of this race's points, those added to the store
  int xpPaid_ = 0;
  void ShowDriftFactor();
  void SetGaugeShown(engine::Component* gauge, bool shown);

  engine::Input* input_ = nullptr;
  // Label buffers reused every frame.
  std::string scoreLabel_;
  std::string factorLabel_;
  std::string totalLabel_;
  std::string cashLabel_;
  // The statics under the car, kept from one road ray to the next.
  engine::RayRegion roadRays_;
};

}  // namespace game

/*
 * Scores drifts frame by frame from what the drift source reports. StartDrfit, StopDrift and
 * ReportSliding only set state; OnFrame reads it and either adds points and updates the gauges, or
 * banks the finished drift once and closes the panel. Timed routines run beside that: the growing
 * multiplier, the delayed end of a drift, the road ray and a regular write of points to the store.
 * OnFirstFrame has to come first, because it sets the starting total from which PointsBanked
 * counts.
 */
#include "game/drift/drift_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/state/progress_keys.h"
#include "game/state/xp_text.h"

namespace game {

namespace {

constexpr float kRoadRayInterval = 0.1f;
constexpr float kRoadRayLength = 100.0f;
constexpr float kAutosaveInterval = 3.0f;

// Rounded down and kept inside int, so absurd totals never become undefined behaviour.
int FloorToInt(float v) {
  // NaN fails both range checks below, and converting it to int is undefined, so it is caught
  // first.
  if (std::isnan(v)) return 0;
  const double f = std::floor(static_cast<double>(v));
  if (f <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (f >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(f);
}

void AppendInt(std::string& out, long long v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  out.append(buf, end);
}

// The "###,###,###,###" pattern with comma grouping: 0 prints no digits at all.
void AppendGrouped(std::string& out, long long v) {
  if (v == 0) return;
  if (v < 0) out.push_back('-');
  // Negating as unsigned also works for the lowest long long, whose positive value does not fit
  // the signed type.
  const unsigned long long magnitude =
      v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
  (void)ec;
  const int n = static_cast<int>(end - buf);
  for (int i = 0; i < n; ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: for 12345, n is
    // 5, so at i = 2 three are left and the result is 12,345.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(buf[i]);
  }
}

// General format: whole values without a fraction (1, 2), others as the shortest round-trip text.
void AppendGeneral(std::string& out, float v) {
  char buf[32];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // This C++ library (the web's) has no float to_chars: the fewest digits that read back as v.
  int n = 0;
  // Nine significant digits are enough for any finite float to read back unchanged, and short
  // values stop early: 0.5 needs one digit.
  for (int digits = 1; digits <= 9; ++digits) {
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  out.append(buf, static_cast<size_t>(n));
#else
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  out.append(buf, end);
#endif
}

void ShowLabel(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

}  // namespace

void DriftManager::driftScore(float value) {
  // With the default cap of 200, a value of 250 is stored as 200. The cap applies before the
  // multiplier, so a drift at 7x can bank up to 1400.
  _driftScore = engine::Clamp(value, 0.0f, static_cast<float>(maxDriftScore));
}

// ---- drift source ------------------------------------------------------------

void DriftManager::StartDrfit() {
  // Cancelling the pending end lets a slide that resumes within driftTime continue the same drift,
  // with its points and multiplier. The cancelled routine never reaches its last line, so
  // isRunningDrift has to be cleared here, or StopDrift would refuse to start another timer.
  StopRoutine("stopDriftNow");
  isRunningDrift = false;
  isDrifting = true;
}

void DriftManager::StopDrift() {
  // With no drift in progress the timer could change nothing; not starting one
  // keeps the idle car's physics steps free of allocations.
  if (!isDrifting) return;
  // A timer already running is left alone, so repeated calls do not push back the end of the
  // drift.
  if (isRunningDrift || !GetSceneObject().ActiveInHierarchy()) return;
  isRunningDrift = true;
  StartRoutine("stopDriftNow", stopDriftNow());
}

void DriftManager::ReportSliding(bool slidingNow, float speedKmh) {
  isDriftingTemp = slidingNow;
  speed = speedKmh;
}

void DriftManager::ResetDriftFactor() {
  driftFactor = 1.0f;
  // Restart only a multiplier that is counting: started while no drift is in
  // progress it would climb unseen and inflate the next drift.
  const bool counting = RunningRoutines("DriftFactor") > 0;
  // The count has to be taken before this stop. The restarted routine shows the multiplier at
  // once, so the label drops to 1x without waiting for driftFactorDelay.
  StopRoutine("DriftFactor");
  if (counting) StartRoutine("DriftFactor", DriftFactor());
}

// Copies settings only; the score, the multiplier, the UI handles and paysPlayer stay as they are.
// Call it before OnFirstFrame, which decides from driftMode which gauges show and from
// roadDetection whether the road ray runs. With roadDetection switched on later, isOnRoad would
// never be updated.
void DriftManager::TakeRulesOf(const DriftManager& other) {
  driftMode = other.driftMode;
  xpRatio = other.xpRatio;
  driftDelaySpeed = other.driftDelaySpeed;
  driftTime = other.driftTime;
  driftFactorDelay = other.driftFactorDelay;
  roadDetection = other.roadDetection;
  roadTag = other.roadTag;
  maxDriftFactor = other.maxDriftFactor;
  maxDriftScore = other.maxDriftScore;
  maxHealth = other.maxHealth;
}

// ---- hooks ---------------------------------------------------------------------

void DriftManager::OnFirstFrame() {
  engine::Runtime& rt = GetRuntime();
  input_ = &rt.Service<engine::Input>();
  if (roadDetection) StartRoutine("RayscastUpdate", RayscastUpdate());
  panelOpen_ = driftScoreMenu && driftScoreMenu->ActiveSelf();
  delayFill_ = delaySliderImage ? delaySliderImage->fillAmount : 1.0f;
  if (paysPlayer) {
    totalDriftScore = static_cast<float>(progress::Get(keys::TotalScores));
    // Taken from the float total, not from the stored number, so PointsBanked starts at exactly 0
    // even when the total is too large for a float to hold exactly.
    startScore_ = FloorToInt(totalDriftScore);
    totalCash = progress::Get(keys::Cash);
    StartRoutine("Autosave", Autosave());
  }
  if (healthSlider) healthSlider->maxValue = maxHealth;

  switch (driftMode) {
    case DriftMode::Normal:
      SetGaugeShown(healthSlider.Get(), false);
      if (damageIcon) damageIcon->SetActive(false);
      SetGaugeShown(delaySliderImage.Get(), false);
      break;
    case DriftMode::Power:
      if (healthSlider) healthSlider->SetValue(0.0f);
      SetGaugeShown(healthSlider.Get(), true);
      if (damageIcon) damageIcon->SetActive(false);
      SetGaugeShown(delaySliderImage.Get(), false);
      break;
    case DriftMode::DelayPower:
      if (healthSlider) healthSlider->SetValue(0.0f);
      SetGaugeShown(healthSlider.Get(), true);
      if (damageIcon) damageIcon->SetActive(false);
      SetGaugeShown(delaySliderImage.Get(), true);
      break;
    case DriftMode::Delay:
      SetGaugeShown(healthSlider.Get(), false);
      if (damageIcon) damageIcon->SetActive(false);
      SetGaugeShown(delaySliderImage.Get(), true);
      break;
  }
}

void DriftManager::OnFrame() {
  // The four modes are Normal plus a damage gauge (Power), a start delay (Delay) or both.
  const bool power = driftMode == DriftMode::Power || driftMode == DriftMode::DelayPower;
  const bool delay = driftMode == DriftMode::Delay || driftMode == DriftMode::DelayPower;
  if (power) DamageColour();
  if (isDrifting) {
    if (delay) DelayOpen();
    // In the delay modes nothing is scored until DelayDrain has emptied the gauge and set
    // canDrift; scoring then starts on the next frame.
    if (!delay || canDrift) {
      ScoreTick();
      PanelOpen();
      if (power) DamageWhileDrifting();
      ScoreLabel();
    } else {
      DelayDrain();
    }
  } else {
    if (delay) DelayReset();
    // Bank has to run before PanelClose, which puts the multiplier it needs back to 1.
    Bank();
    PanelClose();
    if (power) DamageRecovery();
  }

  if (paysPlayer && input_ && input_->GetKeyDown(engine::KeyCode::J))
    engine::Log::Info("My score right now is " + std::to_string(progress::Get(keys::TotalScores)));
}

// ---- per-frame steps ---------------------------------------------------------------

void DriftManager::ScoreTick() {
  // speed / 100 per frame at 60 frames per second, scaled by the frame time so a
  // faster screen does not earn more XP per second of sliding.
  if (isDriftingTemp && (!roadDetection || isOnRoad))
    driftScore(driftScore() + speed / 100.0f * kScoreTicksPerSecond * GetRuntime().GetTime().deltaTime);
}

void DriftManager::PanelOpen() {
  // Lets the rest run once per drift, so only one multiplier routine is started.
  if (panelOpen_) return;
  panelOpen_ = true;
  if (driftScoreMenu) driftScoreMenu->SetActive(true);
  StartRoutine("DriftFactor", DriftFactor());
}

void DriftManager::ScoreLabel() {
  scoreLabel_.clear();
  AppendInt(scoreLabel_, FloorToInt(driftScore()));
  ShowLabel(driftScoreText, scoreLabel_);
  // Marks this drift as unbanked, so the first frame after it ends pays it out.
  saved = false;
}

void DriftManager::Bank() {
  // Keeps idle frames from banking again. The flag starts out false, so a first frame without a
  // drift banks 0 points, which fills in both total labels.
  if (saved) return;
  const float a = driftScore() * driftFactor;
  // Raised before Award, because WritePoints works out what to store from this total.
  totalDriftScore += a;
  Award(FloorToInt(a));
  saved = true;
  driftScore(0.0f);

  totalLabel_.clear();
  AppendGrouped(totalLabel_, FloorToInt(totalDriftScore));
  totalLabel_.append(" PTS");
  ShowLabel(totalDriftScoreText, totalLabel_);

  // Built after Award, so totalCash already includes the XP of this drift.
  cashLabel_.clear();
  AppendInt(cashLabel_, totalCash);
  cashLabel_.append(kXpUnit);
  ShowLabel(totalCashText, cashLabel_);
}

void DriftManager::PanelClose() {
  if (!panelOpen_) return;
  panelOpen_ = false;
  if (driftScoreMenu) driftScoreMenu->SetActive(false);
  StopRoutine("DriftFactor");
  driftFactor = 1.0f;
}

void DriftManager::DamageColour() {
  if (!healthSlider) return;
  const float p = healthSlider->Value() * 100.0f / maxHealth;
  if (p > 90.0f) {
    if (healthSliderImage) healthSliderImage->color = engine::Color::Red();
    if (damageIcon) damageIcon->SetActive(true);
  } else if (p > 70.0f) {
    // The icon is left alone in this band, so it does not flicker around one threshold. With
    // maxHealth 300 it appears above 270 and stays until the gauge is down to 210.
    if (healthSliderImage) healthSliderImage->color = engine::Color::Yellow();
  } else {
    if (healthSliderImage) healthSliderImage->color = engine::Color::Green();
    if (damageIcon) damageIcon->SetActive(false);
  }
}

void DriftManager::DamageWhileDrifting() {
  if (!healthSlider) return;
  const float v = healthSlider->Value();
  // The two conditions need opposite values of isDriftingTemp, so a call moves the gauge by one
  // step at most.
  if (isDriftingTemp && v < maxHealth) healthSlider->SetValue(v + 1.0f);
  if (!isDriftingTemp && v > 0.0f) healthSlider->SetValue(v - 1.0f);
}

void DriftManager::DamageRecovery() {
  if (!healthSlider) return;
  const float v = healthSlider->Value();
  if (!isDriftingTemp && v > 0.0f) healthSlider->SetValue(v - 1.0f);
}

void DriftManager::DelayOpen() { SetGaugeShown(delaySliderImage.Get(), true); }

void DriftManager::DelayDrain() {
  const float dt = GetRuntime().GetTime().deltaTime;
  // The faster the car, the sooner the delay ends. With driftDelaySpeed 10 and a speed of 100 the
  // gauge loses 2 per second and is empty after half a second; at 50 it takes a whole second, and
  // at 0 it does not move.
  delayFill_ = engine::Clamp01(delayFill_ - dt * 0.1f * driftDelaySpeed * (speed / 100.0f) * 2.0f);
  if (delaySliderImage) delaySliderImage->fillAmount = delayFill_;
  // The exact comparison works because the clamp turns any overshoot into 0.
  if (delayFill_ == 0.0f) canDrift = true;
}

void DriftManager::DelayReset() {
  // Cleared on each frame without a drift, so the next drift has to empty the whole gauge again.
  canDrift = false;
  delayFill_ = 1.0f;
  if (!delaySliderImage) return;
  delaySliderImage->fillAmount = 1.0f;
  SetGaugeShown(delaySliderImage.Get(), false);
}

void DriftManager::Award(int points) {
  if (!paysPlayer) return;  // banked in totalDriftScore all the same
  // A drift of 150 points at 3x arrives here as 450 and pays 45 XP at the default ratio of 0.1.
  const int xp = FloorToInt(xpRatio * static_cast<float>(points));
  // Points and XP commit together; the XP is added in the store itself, so the
  // finish prize or another running copy of the game never loses it.
  engine::Store::Batch batch(progress::Store());
  WritePoints();
  totalCash = progress::Add(keys::Cash, xp);
  xpPaid_ += xp;
}

int DriftManager::PointsBanked() const { return FloorToInt(totalDriftScore) - startScore_; }

// Added, not set: another copy of the game on the same store banks its points too.
void DriftManager::WritePoints() {
  const int banked = PointsBanked();
  // Adds only what is new: with 450 banked and 300 already written, the store gets 150. Award and
  // Autosave can therefore both call this without counting points twice.
  progress::Add(keys::TotalScores, banked - written_);  // even 0: the key is there after a race
  written_ = banked;
}

void DriftManager::ShowDriftFactor() {
  factorLabel_.clear();
  AppendGeneral(factorLabel_, driftFactor);
  factorLabel_.push_back('x');
  ShowLabel(driftFactorText, factorLabel_);
}

void DriftManager::SetGaugeShown(engine::Component* gauge, bool shown) {
  if (gauge) gauge->GetSceneObject().SetActive(shown);
}

// ---- timed routines -----------------------------------------------------------------

engine::Routine DriftManager::DriftFactor() {
  ShowDriftFactor();
  for (;;) {
    co_await engine::WaitSeconds{driftFactorDelay};
    // With the default settings the label goes from 1x to 2x after one second and reaches 7x after
    // six. At the cap the routine keeps running, so ResetDriftFactor still finds it counting.
    if (driftFactor < static_cast<float>(maxDriftFactor)) driftFactor += 1.0f;
    ShowDriftFactor();
  }
}

engine::Routine DriftManager::stopDriftNow() {
  co_await engine::WaitSeconds{driftTime};
  // Sliding may have resumed during the wait, and then the drift goes on. Clearing isRunningDrift
  // in either case lets a later StopDrift start a new timer.
  if (!isDriftingTemp) isDrifting = false;
  isRunningDrift = false;
}

engine::Routine DriftManager::RayscastUpdate() {
  auto& physics = GetRuntime().Service<engine::PhysicsWorld>();
  for (;;) {
    co_await engine::WaitSeconds{kRoadRayInterval};
    // The check comes after the wait, so an unset spot is simply tried again at the next interval
    // instead of looping without a pause.
    if (!raycastSpot) continue;
    const engine::Transform& spot = *raycastSpot;
    // The ray follows the spot's own down direction, so it tilts with it. When Raycast returns
    // false, isOnRoad keeps its last value.
    if (physics.Raycast(spot.Position(), -spot.Up(), hit, kRoadRayLength, roadRays_))
      isOnRoad = hit.collider && hit.collider->GetSceneObject().Tag() == roadTag;
  }
}

engine::Routine DriftManager::Autosave() {
  for (;;) {
    co_await engine::WaitSeconds{kAutosaveInterval};
    // Saves points of finished drifts only; the drift in progress is not in the total yet, and XP
    // is paid in Award alone.
    WritePoints();
  }
}

}  // namespace game

// The finish screen of the race manager: result rows, the player's results, the
// best drift score of the track and the place prize.
#include <cmath>
#include <cstdio>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_setters.h"
#include "game/drift/drift_manager.h"
#include "game/progression/level_manager.h"
#include "game/race/car_laps.h"
#include "game/race/finish_row.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "game/state/xp_text.h"

namespace game {

namespace {
constexpr const char* kMenuScene = "_Menu";

// Row parts are addressed by child position (finish_row.h); a row template without them loses only that part.
engine::Transform* ChildAt(engine::Transform& parent, int index) {
  return index < parent.ChildCount() ? &parent.Child(index) : nullptr;
}

void SetChildText(engine::Transform* child, const std::string& text) {
  if (!child) return;
  if (auto* label = child->GetSceneObject().GetComponent<engine::Text>()) label->text = text;
}

void FireTrigger(const engine::Handle<engine::Text>& label, const char* trigger) {
  if (!label) return;
  if (auto* animator = label->GetSceneObject().GetComponent<engine::Animator>()) animator->SetTrigger(trigger);
}
}  // namespace

void LapsManager::FinishMenu() {
  finished = true;
  Show(finishMenu, true);
  Show(audioTrackRace, false);
  for (const auto& object : toDisable) Show(object, false);
  // The level raced, not the store's last pick (another copy may have picked since).
  const LevelSO* level = LevelManager::level.get();
  SetText(mapName, level ? level->uniqueLevelName : std::string());
  shownLines_ = LiveLines();

  // Index loops: rows are built from records and cars that must not move meanwhile.
  for (size_t k = 0; k < finishedCars.size(); ++k) NewFinishMenuPosition(finishedCars[k], static_cast<int>(k));
  const int finishedCount = static_cast<int>(finishedCars.size());
  int m = 0;
  for (const auto& car : cars)
    if (car) NewFinishMenuPosition(*car, finishedCount + m++);

  StartRoutine("fireAnimators", fireAnimators());
}

std::string LapsManager::FormatRaceTime(float t) {
  // Each group is what the larger unit leaves over: 125.5 s gives 2 minutes, a rest of 5.5, then 5
  // seconds and 500 ms, shown as "02:05:500". Minutes do not roll over into hours, so 3725.5 s
  // reads "62:05:500".
  const float minutes = std::floor(t / 60.0f);
  const float r = t - minutes * 60.0f;
  const float seconds = std::floor(r);
  // Whole milliseconds, so 5 ms reads "05", not "50".
  const float milliseconds = std::floor((r - seconds) * 1000.0f);
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(minutes), static_cast<int>(seconds),
                static_cast<int>(milliseconds));
  return text;
}

engine::SceneObject* LapsManager::NewRow(int pos, const std::string& driver, const std::string& time, bool isPlayer) {
  if (!leaderboardPositionPrefab) return nullptr;
  engine::SceneObject& row = GetRuntime().Instantiate(*leaderboardPositionPrefab, holderLeaderboard.Get());
  engine::Transform& t = row.GetTransform();
  SetChildText(ChildAt(t, finish_row::kPlace), serialNum(pos + 1));
  if (engine::Transform* driverBox = ChildAt(t, finish_row::kDriverBox))
    SetChildText(ChildAt(*driverBox, finish_row::kDriverName), driver);
  SetChildText(ChildAt(t, finish_row::kTime), time);
  if (engine::Transform* highlight = ChildAt(t, finish_row::kHighlight)) highlight->GetSceneObject().SetActive(isPlayer);
  if (auto* animator = row.GetComponent<engine::Animator>()) positionsAnimators.emplace_back(*animator);
  return &row;
}

LapsManager::FinishLine LapsManager::LineOf(const CarInfo& carInfo) {
  return {carInfo.isPlayer ? "You" : carInfo.name, FormatRaceTime(carInfo.time), carInfo.time, carInfo.isPlayer,
          carInfo.entry};
}

LapsManager::FinishLine LapsManager::LineOf(const CarLaps& lapsCar) {
  return {lapsCar.isPlayer ? "You" : lapsCar.GetSceneObject().Name(), "DNF", std::nullopt, lapsCar.isPlayer,
          lapsCar.entry};
}

std::vector<LapsManager::FinishLine> LapsManager::FinishLines() const { return finished ? shownLines_ : LiveLines(); }

std::vector<LapsManager::FinishLine> LapsManager::LiveLines() const {
  std::vector<FinishLine> lines;
  for (const CarInfo& info : finishedCars) lines.push_back(LineOf(info));
  for (const auto& car : cars)
    if (car) lines.push_back(LineOf(*car));
  return lines;
}

void LapsManager::NewFinishMenuPosition(const CarInfo& carInfo, int pos) {
  const FinishLine line = LineOf(carInfo);
  NewRow(pos, line.driver, line.time, line.isPlayer);
  if (carInfo.isPlayer) UpdatePlayerStatsFinish(pos);
}

// Used for cars still racing when the screen opens. UnregisterCar moves the player to finishedCars
// first, so on that path the player goes through the record overload; the check here covers a
// player still in cars.
void LapsManager::NewFinishMenuPosition(CarLaps& lapsCar, int pos) {
  const FinishLine line = LineOf(lapsCar);
  NewRow(pos, line.driver, line.time, line.isPlayer);
  if (lapsCar.isPlayer) UpdatePlayerStatsFinish(pos);
}

std::string LapsManager::serialNum(int n) {
  switch (n) {
    case 1: return "1st";
    case 2: return "2nd";
    case 3: return "3rd";
    default: return std::to_string(n) + "th";
  }
}

void LapsManager::UpdatePlayerStatsFinish(int pos) {
  SetText(playerPos1, std::to_string(pos + 1) + ".");
  SetText(playerPos2, serialNum(pos + 1) + " Place");
  const DriftManager* scorer = this->drift.Get();
  const int drift = scorer ? scorer->PointsBanked() : 0;
  // XP the drift scoring converted during the race; the prize is not in it yet.
  const int earned = scorer ? scorer->XpPaid() : 0;
  SetText(totalTrackXP, "Earned: " + XpText(earned));
  SetText(totalDriftXP, "Drift: " + std::to_string(drift) + " PTS");
  SetText(positionText, "POS " + std::to_string(pos + 1) + "/" + std::to_string(cars.size() + finishedCars.size()));

  if (trophyImage) {
    if (pos >= 0 && pos < 3) {
      if (static_cast<size_t>(pos) < trophyImgs.size()) trophyImage->sprite = trophyImgs[static_cast<size_t>(pos)];
    } else {
      trophyImage->color = engine::Color::Clear();
    }
  }

  const LevelSO* level = LevelManager::level.get();
  if (!level) engine::Log::Error("No level published by a LevelManager: no best score kept, no place prize paid");
  engine::Store& store = GetRuntime().GetStore();
  // The best score and the prize commit together: a kill keeps both or neither.
  engine::Store::Batch batch(store);
  // Keyed by the level raced, not the store's last pick (another copy may have picked since).
  const std::string bestKey = level ? keys::BestScore(level->uniqueLevelName) : std::string();
  // Equal is no new best.
  if (level && store.GetInt(bestKey, 0) < drift) {
    store.SetInt(bestKey, drift);
    FireTrigger(totalDriftXP, "highscore");
  }

  int prize = 0;
  if (level) {
    if (pos == 0) prize = level->FirstXP_Prize;
    else if (pos == 1) prize = level->SecondXP_Prize;
    else if (pos == 2) prize = level->ThirdXP_Prize;
  }
  SetText(bonusTxt, "+" + XpText(prize));
  if (prize != 0) FireTrigger(bonusTxt, "animate");
  progress::Add(keys::Cash, prize);
}

// Reveals the rows one at a time, kRevealInterval apart. The list is tested again after each wait,
// so a row queued meanwhile still gets its turn.
engine::Routine LapsManager::fireAnimators() {
  while (!positionsAnimators.empty()) {
    // The handle is copied and its entry erased before the wait, so no reference into the vector
    // is held while the routine is suspended. A row destroyed in between is skipped but still uses
    // up its interval.
    engine::Handle<engine::Animator> row = positionsAnimators.front();
    positionsAnimators.erase(positionsAnimators.begin());
    if (row) row->SetTrigger("show");
    co_await engine::WaitSeconds{kRevealInterval};
  }
}

void LapsManager::Restart() {
  engine::Runtime& runtime = GetRuntime();
  if (!runtime.HasActiveScene()) return;
  // Copy: the name belongs to the scene the load replaces.
  const std::string scene = runtime.ActiveScene().Name();
  runtime.LoadScene(scene);
}

void LapsManager::Garage() { GetRuntime().LoadScene(kMenuScene); }

}  // namespace game

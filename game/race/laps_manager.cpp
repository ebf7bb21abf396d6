/*
 * Builds the trigger gates of the course, then keeps the racing cars sorted by progress and writes
 * the order to the on-screen labels. Cars enter through RegisterCar, which needs OnCreate to have
 * published the instance, and leave through UnregisterCar, which turns them into finish records.
 * Racing and finished cars share one row of places, the finished ones in front. When the player
 * leaves, the finish screen opens and the per-frame ranking stops.
 */
#include "game/race/laps_manager.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"
#include "game/race/car_laps.h"
#include "game/race/waypoint.h"
#include "game/state/progress_keys.h"
#include "vehicle_kit/ai_waypoint_container.h"

namespace game {

engine::Handle<LapsManager> LapsManager::instance;
int LapsManager::lapsCount = 1;

namespace {
// Each runtime starts with no race manager and one lap.
[[maybe_unused]] const bool kLapsManagerReset = engine::Runtime::ResetWithEachRuntime([] {
  LapsManager::instance.Reset();
  LapsManager::lapsCount = 1;
});
}  // namespace

namespace {
constexpr std::string_view kYou = "YOU";
constexpr engine::Color kFinishedGrey{0.4f, 0.4f, 0.4f, 1.0f};

// Sixteen characters hold any 32-bit int with its sign (at most 11), so the conversion cannot run
// out of room and its error code is not checked.
void AppendInt(std::string& out, int value) {
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}
}  // namespace

void LapsManager::OnCreate() {
  instance = this;
  SetUpCheckpoints();
}

void LapsManager::SetUpCheckpoints() {
  if (waypoints.empty())
    if (auto* container = GetSceneObject().GetComponent<vehicle_kit::AIWaypointContainer>())
      waypoints = container->waypoints;

  const size_t n = waypoints.size();
  Waypoint* last = nullptr;
  for (size_t i = 0; i < n; ++i) {
    engine::Transform* point = waypoints[i].Get();
    if (!point) continue;
    // The modulo closes the circuit: with four waypoints, number 3 turns toward number 0. An empty
    // next slot leaves the point's own rotation.
    if (engine::Transform* next = waypoints[(i + 1) % n].Get()) point->LookAt(*next, engine::Vec3::Up());
    engine::SceneObject& object = point->GetSceneObject();
    Waypoint* checkpoint = nullptr;
    {
      // The trigger must be complete before it joins the physics world.
      engine::Runtime::BuildScope scope(GetRuntime());
      auto& box = object.AddComponent<engine::BoxCollider>();
      box.SetSize(colliderSize);
      box.SetTrigger(true);
      checkpoint = &object.AddComponent<Waypoint>();
      // The number is the slot in the waypoint list, so an empty slot leaves a gap and the later
      // checkpoints keep their index.
      checkpoint->num = static_cast<int>(i);
    }
    if (i == n - 1) last = checkpoint;
  }
  if (last) last->isLast = true;
}

void LapsManager::OnFirstFrame() {
  // Finish times and the lap clock both count from this moment, so moving it shifts them all.
  startTime = GetRuntime().GetTime().time;
  lapsCount = progress::Get(keys::LapsCount);
}

void LapsManager::RegisterCar(CarLaps& car) {
  LapsManager* manager = instance.Get();
  if (!manager) {
    engine::Log::Info("NO LAPS MANAGER INSTANCE");
    return;
  }
  // The counter only grows, so an entry number is not given out again after a car leaves the list.
  car.entry = manager->entries_++;
  manager->cars.emplace_back(car);
}

void LapsManager::UnregisterCar(CarLaps& car) {
  LapsManager* manager = instance.Get();
  if (!manager) return;
  CarInfo info;
  info.name = car.GetSceneObject().Name();
  info.carColor = car.carColor;
  info.time = manager->GetRuntime().GetTime().time - manager->startTime;
  info.isPlayer = car.isPlayer;
  info.entry = car.entry;
  // The record must be stored before FinishMenu runs, because the result rows are built from it.
  // Taking the car off the racing list first keeps it from also getting a "DNF" row.
  manager->finishedCars.push_back(std::move(info));
  std::erase_if(manager->cars, [&car](const engine::Handle<CarLaps>& c) { return c.Get() == &car; });
  if (car.isPlayer) manager->FinishMenu();
}

void LapsManager::WriteLabel(engine::Text& label, std::string_view name, engine::Color color) {
  // Set before the early return below: a car that finishes in the place it already held keeps its
  // text and only turns grey.
  label.color = color;
  // Most frames nobody changed places: the label already reads "<place> <name>".
  const std::string& shown = label.text;
  if (shown.size() == 4 + name.size() && shown[3] == ' ' && shown.compare(4, name.size(), name) == 0) return;
  labelBuffer_.clear();
  // The authored text starts with the place marker ("1st", "2nd", ...).
  labelBuffer_.append(label.text, 0, 3);
  labelBuffer_.push_back(' ');
  labelBuffer_.append(name);
  if (label.text != labelBuffer_) label.text = labelBuffer_;
}

void LapsManager::WriteCounter(engine::Text& label, std::string_view prefix, int value, int total) {
  labelBuffer_.clear();
  labelBuffer_.append(prefix);
  AppendInt(labelBuffer_, value);
  labelBuffer_.push_back('/');
  AppendInt(labelBuffer_, total);
  if (label.text != labelBuffer_) label.text = labelBuffer_;
}

void LapsManager::OnFrame() {
  if (finished) return;
  // A car destroyed while racing would leave a dead entry behind.
  std::erase_if(cars, [](const engine::Handle<CarLaps>& c) { return !c; });

  const int finishedCount = static_cast<int>(finishedCars.size());
  const int labelCount = static_cast<int>(leaderBoardPositions.size());
  const int carCount = static_cast<int>(cars.size());

  // One pass from the back: a car that overtook several climbs all the way at once,
  // a car overtaken by several drops one place per frame.
  for (int i = carCount - 1; i >= 0; --i) {
    // Finished cars hold the first places: with two of them, the racing leader (i = 0) gets place
    // 2, the third label.
    const int place = finishedCount + i;
    if (place < labelCount)
      if (engine::Text* label = leaderBoardPositions[static_cast<size_t>(place)].Get()) {
        const CarLaps& car = *cars[static_cast<size_t>(i)];
        if (car.isPlayer) WriteLabel(*label, kYou, car.carColor);
        else WriteLabel(*label, car.GetSceneObject().Name(), engine::Color::White());
      }

    if (i > 0) {
      const CarLaps& ahead = *cars[static_cast<size_t>(i - 1)];
      const CarLaps& self = *cars[static_cast<size_t>(i)];
      // Laps decide first, then waypoints within the same lap. Both tests are strict, so cars
      // level on both keep their order instead of swapping every frame.
      if (ahead.currentLap < self.currentLap ||
          (ahead.currentLap == self.currentLap && ahead.currentWaypoint < self.currentWaypoint))
        std::swap(cars[static_cast<size_t>(i - 1)], cars[static_cast<size_t>(i)]);
    }

    // Read again after the swap: slot i is not touched again in this pass, so the player's
    // counters are written once, with the final position.
    const CarLaps& now = *cars[static_cast<size_t>(i)];
    if (now.isPlayer) {
      // A player with 0 laps done is on lap 1. The cap keeps a three-lap race at "LAP 3/3" once
      // the count reaches 3.
      if (lapsText) WriteCounter(*lapsText, "LAP ", std::min(now.currentLap + 1, lapsCount), lapsCount);
      if (positionText) WriteCounter(*positionText, "POS ", place + 1, carCount + finishedCount);
    }
  }

  for (int j = 0; j < finishedCount && j < labelCount; ++j)
    if (engine::Text* label = leaderBoardPositions[static_cast<size_t>(j)].Get())
      WriteLabel(*label, finishedCars[static_cast<size_t>(j)].name, kFinishedGrey);
}

}  // namespace game

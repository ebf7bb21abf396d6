/*
 * Refreshes the race time, lap, best lap and speed labels once a frame and measures the laps on
 * the way. OnFrame first moves the race clock, then closes a lap if the count rose, and only then
 * writes the texts, so they show this frame's values. A label whose handle gives null is skipped.
 */
#include "content/race_readout.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace content {

void RaceReadout::FormatTime(float seconds, char* out, int size) {
  if (seconds < 0.0f) {
    std::snprintf(out, static_cast<size_t>(size), "--:--.--");
    return;
  }
  // Rounding to hundredths comes before the split, so a carry reaches the minutes: 59.996 s
  // becomes 6000 and prints 01:00.00, not 00:60.00. For 83.456 s, 8346 gives 01:23.46. Minutes
  // stop at 99.
  const int centis = static_cast<int>(std::lround(seconds * 100.0f));
  std::snprintf(out, static_cast<size_t>(size), "%02d:%02d.%02d", std::min(centis / 6000, 99), (centis / 100) % 60, centis % 100);
}

void RaceReadout::OnFrame() {
  vehicle_kit::CarController* car = vehicle_kit::PlayerRegistry::Get().PlayerVehicle();
  game::LapsManager* manager = game::LapsManager::instance.Get();
  if (!laps_ && car) laps_ = car->GetGameObject().GetComponent<game::CarLaps>();
  // The clock freezes once the race is finished, and it stays at zero while startTime still lies
  // ahead.
  if (manager && !manager->finished) raceSeconds_ = std::max(0.0f, GetRuntime().GetTime().time - manager->startTime);
  if (game::CarLaps* laps = laps_.Get()) {
    if (laps->currentLap > lapsSeen_) {
      const float lap = raceSeconds_ - lapStart_;
      // A negative best_ means no lap has been completed yet, and FormatTime shows it as dashes.
      if (best_ < 0.0f || lap < best_) best_ = lap;
      lapsSeen_ = laps->currentLap;
      lapStart_ = raceSeconds_;
    }
  }
  // Short texts, so the labels' strings never need the heap.
  char buf[32], t[16];
  if (engine::Text* label = raceTime.Get()) {
    FormatTime(raceSeconds_, t, sizeof t);
    std::snprintf(buf, sizeof buf, "TIME %s", t);
    label->text = buf;
  }
  if (engine::Text* label = lapTime.Get()) {
    FormatTime(LapSeconds(), t, sizeof t);
    std::snprintf(buf, sizeof buf, "LAP  %s", t);
    label->text = buf;
  }
  if (engine::Text* label = bestLap.Get()) {
    FormatTime(best_, t, sizeof t);
    std::snprintf(buf, sizeof buf, "BEST %s", t);
    label->text = buf;
  }
  if (engine::Text* label = speed.Get()) {
    std::snprintf(buf, sizeof buf, "%d KM/H", car ? static_cast<int>(std::lround(car->SpeedKmh())) : 0);
    label->text = buf;
  }
}

}  // namespace content

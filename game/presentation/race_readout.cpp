#include "game/presentation/race_readout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace game {

namespace {

constexpr long kNoTime = -1;

// Whole hundredths of a second, or kNoTime for a negative time.
long Centis(float seconds) { return seconds < 0.0f ? kNoTime : static_cast<int>(std::lround(seconds * 100.0f)); }

// "mm:ss.cc" (minutes capped at 99) or "--:--.--": 8 chars at `out`, no terminator.
char* PutTime(long centis, char* out) {
  if (centis < 0) return std::copy_n("--:--.--", 8, out);
  const long fields[3] = {std::min(centis / 6000, 99L), (centis / 100) % 60, centis % 100};
  for (int i = 0; i < 3; ++i) {
    *out++ = static_cast<char>('0' + fields[i] / 10);
    *out++ = static_cast<char>('0' + fields[i] % 10);
    if (i < 2) *out++ = i == 0 ? ':' : '.';
  }
  return out;
}

}  // namespace

// Writes the label only when it is another label or the number changed; the
// texts are short, so the label's string never needs the heap.
template <class Write>
void RaceReadout::Show(engine::Text* label, long value, Shown& shown, Write write) {
  if (!label || (label == shown.label && value == shown.value)) return;
  char buf[32];
  label->text.assign(buf, static_cast<size_t>(write(buf) - buf));
  shown.label = label;
  shown.value = value;
}

void RaceReadout::FormatTime(float seconds, char* out, int size) {
  if (size <= 0) return;
  char buf[8];
  PutTime(Centis(seconds), buf);
  const int n = std::min(size - 1, 8);
  std::copy_n(buf, n, out);
  out[n] = '\0';
}

void RaceReadout::OnFrame() {
  vehicle_kit::CarController* car = vehicle_kit::PlayerRegistry::Get().PlayerVehicle();
  game::LapsManager* manager = game::LapsManager::instance.Get();
  if (!laps_ && car) laps_ = car->GetSceneObject().GetComponent<game::CarLaps>();
  if (manager && !manager->finished) raceSeconds_ = std::max(0.0f, GetRuntime().GetTime().time - manager->startTime);
  if (game::CarLaps* laps = laps_.Get()) {
    if (laps->currentLap > lapsSeen_) {
      const float lap = raceSeconds_ - lapStart_;
      if (best_ < 0.0f || lap < best_) best_ = lap;
      lapsSeen_ = laps->currentLap;
      lapStart_ = raceSeconds_;
    }
  }
  auto timed = [](const char* prefix, long centis) {
    return [=](char* out) { return PutTime(centis, std::copy_n(prefix, 5, out)); };
  };
  const long race = Centis(raceSeconds_), lap = Centis(LapSeconds()), best = Centis(best_);
  Show(raceTime.Get(), race, shown_[0], timed("TIME ", race));
  Show(lapTime.Get(), lap, shown_[1], timed("LAP  ", lap));
  Show(bestLap.Get(), best, shown_[2], timed("BEST ", best));
  // A car whose motion is lost (it fell off the world) reads 0, not a wrapped number.
  const float speedKmh = car ? car->SpeedKmh() : 0.0f;
  const long kmh = std::isfinite(speedKmh) ? std::lround(std::clamp(speedKmh, -999.0f, 999.0f)) : 0;
  Show(speed.Get(), kmh, shown_[3], [kmh](char* out) {
    char* end = std::to_chars(out, out + 16, kmh).ptr;
    return std::copy_n(" KM/H", 5, end);
  });
  const float needle = fullScaleKmh > 0.0f ? std::clamp(std::fabs(static_cast<float>(kmh)) / fullScaleKmh, 0.0f, 1.0f) : 0.0f;
  if (engine::Image* arc = speedArc.Get()) arc->fillAmount = std::max(0.0f, needle - kNeedleWidth);
  if (engine::Image* tip = speedNeedle.Get()) tip->fillAmount = std::max(needle, kNeedleWidth);
}

}  // namespace game

#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Image;
class Text;
}

namespace game {
class CarLaps;


// The lap race's running numbers for the player: race time, this lap's time, the best
// lap so far and the speed, in figures and on the speedometer's arc (filled from the
// left as far as the speed, a bright needle at its end). Lap times come from the player's lap counter as it
// completes laps; the clock starts with the race manager and stops at the finish.
class RaceReadout : public engine::Component {
 public:
  engine::Handle<engine::Text> raceTime, lapTime, bestLap, speed;
  // Filled images of one arc: the needle is drawn a little further than the arc over it.
  engine::Handle<engine::Image> speedArc, speedNeedle;
  float fullScaleKmh = 240.0f;  // the speed at the arc's end
  static constexpr float kNeedleWidth = 0.02f;  // of the arc

  float RaceSeconds() const { return raceSeconds_; }
  float LapSeconds() const { return raceSeconds_ - lapStart_; }
  // Negative until a lap is complete.
  float BestLapSeconds() const { return best_; }

  void OnFrame() override;

  // "mm:ss.cc" into `out` (at least 16 chars).
  static void FormatTime(float seconds, char* out, int size);

 private:
  // What a label shows, so an unchanged number is not written again.
  struct Shown {
    const engine::Text* label = nullptr;
    long value = 0;
  };
  Shown shown_[4];
  template <class Write>
  static void Show(engine::Text* label, long value, Shown& shown, Write write);
  engine::Handle<game::CarLaps> laps_;
  int lapsSeen_ = 0;
  float raceSeconds_ = 0.0f;
  float lapStart_ = 0.0f;
  float best_ = -1.0f;
};

}  // namespace game

// The lap race's running numbers: the time format, and labels that follow the race
// clock while it runs, stop with it, and are written again when swapped.
#include <gtest/gtest.h>

#include "game/presentation/race_readout.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/race/laps_manager.h"
#include "runtime_fixture.h"

namespace {

using game::RaceReadout;

TEST(RaceReadoutFormat, TimesTable) {
  struct Case {
    float seconds;
    int size;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, 16, "00:00.00"},     {1.234f, 16, "00:01.23"},    {59.996f, 16, "01:00.00"},
      {61.5f, 16, "01:01.50"},    {3599.99f, 16, "59:59.99"},  {6000.0f, 16, "99:00.00"},
      {7200.0f, 16, "99:00.00"},  {-0.01f, 16, "--:--.--"},    {61.5f, 6, "01:01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    char out[16];
    game::RaceReadout::FormatTime(c.seconds, out, c.size);
    EXPECT_STREQ(out, c.text);
  }
}

class RaceReadoutTest : public testing_support::RuntimeTest {
 protected:
  engine::Text& Label(const char* name) { return Create(name).AddComponent<engine::Text>(); }
};

TEST_F(RaceReadoutTest, LabelsFollowTheRaceClockAndAreWrittenAgainWhenSwapped) {
  auto& manager = Create("Race").AddComponent<game::LapsManager>();
  auto& readout = Create("Hud").AddComponent<game::RaceReadout>();
  engine::Text &time = Label("Time"), &lap = Label("Lap"), &best = Label("Best"), &speed = Label("Speed");
  readout.raceTime = &time;
  readout.lapTime = &lap;
  readout.bestLap = &best;
  readout.speed = &speed;
  Frames(1, 0.25f);
  manager.startTime = runtime.GetTime().time - 61.0f;  // started 61 s ago
  struct Case {
    const char* step;
    int frames;
    const char* time;
  };
  const Case cases[] = {
      {"one frame on", 1, "TIME 01:01.25"},
      {"two more", 2, "TIME 01:01.75"},
      {"finished: the clock stops", -1, "TIME 01:01.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    if (c.frames < 0) {
      manager.finished = true;
      Frames(2, 0.25f);
    } else {
      Frames(c.frames, 0.25f);
    }
    EXPECT_EQ(time.text, c.time);
    EXPECT_EQ(lap.text, std::string("LAP  ") + (c.time + 5));  // no lap done: the lap is the race so far
    EXPECT_EQ(best.text, "BEST --:--.--");
    EXPECT_EQ(speed.text, "0 KM/H");  // no player car
  }
  // Another label takes the number at once, though the number stayed the same.
  engine::Text& other = Label("Other");
  readout.raceTime = &other;
  Frames(1, 0.25f);
  EXPECT_EQ(other.text, "TIME 01:01.75");
}

}  // namespace

// A race of fixed frame steps keeps real time in the window: early frames wait, and
// when drawing is slower than the race, frames are raced without being drawn.
#include "frontend/race_window.h"

#include <gtest/gtest.h>

namespace {

using Clock = frontend::RacePacer::Clock;
using std::chrono::duration_cast;
using std::chrono::duration;

TEST(RacePacer, ASlowRendererSkipsDrawingNotRacing) {
  constexpr float kStep = 1.0f / 60.0f;
  struct Case {
    const char* what;
    double drawSeconds;  // what one drawn frame costs
    int maxDrawnOf60;    // of a second's 60 race frames
    int minDrawnOf60;
  };
  const Case cases[] = {
      {"a fast renderer draws every frame", 0.004, 60, 60},
      {"five frames' time a picture: about one in five drawn", 5 * kStep, 13, 11},
      {"very slow: every eighth frame still drawn", 0.5, 8, 7},
  };
  for (const Case& c : cases) {
    frontend::RacePacer pacer;
    Clock::time_point now{};
    int drawn = 0;
    double raced = 0.0;
    // Race until ten seconds of real time have passed.
    while (duration<double>(now - Clock::time_point{}).count() < 10.0) {
      now += pacer.BeforeFrame(kStep, now);  // the wait
      raced += kStep;
      if (pacer.draw) {
        ++drawn;
        now += duration_cast<Clock::duration>(duration<double>(c.drawSeconds));
      } else {
        now += duration_cast<Clock::duration>(duration<double>(0.0005));  // racing a frame alone is quick
      }
    }
    const double racedPerSecond = raced / duration<double>(now - Clock::time_point{}).count();
    if (c.drawSeconds < 0.1) {
      EXPECT_NEAR(racedPerSecond, 1.0, 0.02) << c.what << ": the race keeps real time";
    }
    const int drawnOf60 = static_cast<int>(60.0 * drawn * kStep / raced + 0.5);
    EXPECT_LE(drawnOf60, c.maxDrawnOf60) << c.what;
    EXPECT_GE(drawnOf60, c.minDrawnOf60) << c.what;
  }
}

}  // namespace

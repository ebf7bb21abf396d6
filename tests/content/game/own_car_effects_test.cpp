// The own car's tyre smoke, skid sound and skid marks where a player expects them:
// a burnout, a locked-wheel stop and a handbrake turn each give all three, cruising none.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/play/slide_clock.h"
#include "engine/audio/audio_source.h"
#include "engine/render/trail_renderer.h"
#include "own_car_fixture.h"
#include "vehicle_kit/wheel_effects.h"

namespace {

using own_car_test::OwnCarTest;

// What the effects gave over a stretch of driving.
struct Effects {
  long particles = 0;      // smoke particles emitted
  bool sound = false;      // a skid audio source was playing at some step
  size_t trailPoints = 0;  // most points the running skid marks held together
};

class OwnCarEffectsTest : public OwnCarTest {
 protected:
  long Particles(const game::CarEngine& car) const {
    long n = 0;
    for (const auto& fx : car._wheelEffects) n += fx ? fx->EmittedCount() : 0;
    return n;
  }

  // The player's axes held for `seconds`, and what the four wheels' effects did meanwhile.
  Effects Hold(game::CarEngine& car, float horizontal, float vertical, float jump, float seconds) {
    input().SetAxis("Horizontal", horizontal);
    input().SetAxis("Vertical", vertical);
    input().SetAxis("Jump", jump);
    Effects e;
    const long before = Particles(car);
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
      Steps(1);
      size_t points = 0;
      for (const auto& fx : car._wheelEffects) {
        if (!fx) continue;
        if (const engine::AudioSource* audio = fx->skidAudio.Get()) e.sound = e.sound || audio->IsPlaying();
        if (const vehicle_kit::SkidTrail* trail = fx->RunningTrail()) points += trail->Points().size();
      }
      e.trailPoints = std::max(e.trailPoints, points);
    }
    e.particles = Particles(car) - before;
    return e;
  }
};

TEST_F(OwnCarEffectsTest, BurnoutLockedStopAndHandbrakeTurnSmokeSkidAndMarkCruisingDoesNot) {
  struct Case {
    const char* what;
    float speed;  // m/s reached on the throttle first, then held a while
    float horizontal, vertical, jump, seconds;
    bool effects;
    bool slides;  // the race results' slide clock counts it, as the drift scorer's threshold does
  };
  const Case cases[] = {
      {"burnout from standstill", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, true, false},
      {"locked-wheel stop from speed", 25.0f, 0.0f, -1.0f, 0.0f, 2.0f, true, false},
      {"handbrake turn", 18.0f, 1.0f, 0.0f, 1.0f, 1.0f, true, true},
      {"cruising", 25.0f, 0.0f, 0.35f, 0.0f, 4.0f, false, false},
  };
  auto& clock = runtime.Service<content::SlideClock>();
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game::CarEngine& car = MakeCar({}, content::OwnCarDriver::Player, {x, 0.02f, 0.0f});
    x += 100.0f;
    Hold(car, 0.0f, 0.0f, 0.0f, 0.5f);  // settled on its wheels
    if (c.speed > 0.0f) {
      input().SetAxis("Vertical", 1.0f);
      for (int i = 0; i < 1500 && car.GetCurrentMPS() < c.speed; ++i) Steps(1);
      ASSERT_GE(car.GetCurrentMPS(), c.speed);
      Hold(car, 0.0f, 0.35f, 0.0f, 2.0f);  // any launch smoke and sound die down
    }
    const size_t watched = clock.Watch(car.GetSceneObject());
    const Effects e = Hold(car, c.horizontal, c.vertical, c.jump, c.seconds);
    if (c.slides) {
      EXPECT_GT(clock.Of(watched).slideSeconds, 0.2f);
    } else {
      EXPECT_EQ(clock.Of(watched).slideSeconds, 0.0f);
    }
    if (c.effects) {
      EXPECT_GT(e.particles, 20);
      EXPECT_TRUE(e.sound);
      EXPECT_GE(e.trailPoints, 3u);
    } else {
      EXPECT_EQ(e.particles, 0);
      EXPECT_FALSE(e.sound);
      EXPECT_EQ(e.trailPoints, 0u);
    }
    car.GetSceneObject().SetActive(false);
  }
}

}  // namespace

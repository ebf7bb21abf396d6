// The player-bot through one corner of a small square track, with the race's drift
// scorer: a drift-style bot slides the corner long enough for the scorer to bank it and
// costs little against the grip line; a spun bot rolling backwards stops and drives on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "content/cars/kit_car.h"
#include "content/play/race_bot.h"
#include "content/play/slide_clock.h"
#include "content/tracks/track_builder.h"
#include "drift_square.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/drift/drift_collision.h"
#include "game/drift/drift_manager.h"
#include "game/state/progress_keys.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/player_registry.h"

namespace {

// A square of 300 m sides: the start line mid-side, 125 m of straight to the first corner.
struct SquareTrack {
  engine::Runtime runtime;
  content::TrackBuild track;
  vehicle_kit::CarController* car = nullptr;
  content::RaceBot* bot = nullptr;
  static constexpr float kCornerRadius = 25.0f;

  explicit SquareTrack(content::BotStyle style) {
    testing_support::DriftSquare square = testing_support::BuildDriftSquare(runtime, kCornerRadius, 14.0f);
    track = std::move(square.track);
    car = square.car;
    bot = &runtime.CreateObject("RaceBot").AddComponent<content::RaceBot>();
    bot->style = style;
  }
  float Along() const { return track.DistanceAlong(car->GetTransform().Position()); }
  // Metres driven forward along the road from `from` (negative: backwards), across the line too.
  float DrivenFrom(float from) const {
    const float d = std::fmod(Along() - from + 1.5f * track.length, track.length);
    return d - 0.5f * track.length;
  }
  int Banked() { return game::progress::Get(game::keys::TotalScores); }
};

struct CornerRun {
  double seconds = 0.0;   // from 30 m before the corner to 40 m after it
  double scored = 0.0;    // seconds the scorer counted the car as sliding
  int banked = 0;         // drift points in "TotalScores" once the drift is over
  content::CarSlides slides;  // the race results' account of the run
  bool through = false;
};

CornerRun DriveCorner(content::BotStyle style) {
  SquareTrack square(style);
  const float cornerStart = 150.0f - SquareTrack::kCornerRadius;
  const float cornerEnd = cornerStart + 0.5f * engine::kPi * SquareTrack::kCornerRadius;
  const float from = cornerStart - 30.0f, to = cornerEnd + 40.0f;
  CornerRun run;
  double entered = -1.0, left = -1.0;
  auto& drift = *square.runtime.FindObjectOfType<game::DriftManager>();
  auto& slideClock = square.runtime.Service<content::SlideClock>();
  const size_t watched = slideClock.Watch(square.car->GetSceneObject());
  for (int frame = 0; frame < 60 * 40; ++frame) {
    square.runtime.Frame(1.0f / 60.0f);
    // A drift is banked a second after the slide; the next corner is far off.
    if (left >= 0.0 && square.runtime.GameTimeExact() > left + 3.0) break;
    float s = square.Along();
    if (s > 0.5f * square.track.length) continue;  // still behind the line
    if (entered < 0.0 && s >= from) entered = square.runtime.GameTimeExact();
    if (entered >= 0.0 && left < 0.0 && drift.isDriftingTemp) run.scored += 1.0 / 60.0;
    if (entered >= 0.0 && left < 0.0 && s >= to) {
      left = square.runtime.GameTimeExact();
      run.seconds = left - entered;
      run.through = true;
    }
  }
  run.banked = square.Banked();
  run.slides = slideClock.Of(watched);
  return run;
}

TEST(DriftCorner, ADriftStyleBotSlidesTheCornerForPointsAndLosesLittleTime) {
  CornerRun grip = DriveCorner(content::BotStyle::Grip);
  CornerRun drift = DriveCorner(content::BotStyle::Drift);
  ASSERT_TRUE(grip.through && drift.through);
  EXPECT_EQ(grip.banked, 0) << "the grip line stays tidy";
  EXPECT_GT(drift.scored, 0.8) << "the slide the scorer counts";
  EXPECT_GE(drift.banked, 30) << "the drift banked (scored " << drift.scored << " s)";
  // The results count the slide as the scorer does, and the smoke it made.
  EXPECT_NEAR(drift.slides.slideSeconds, drift.scored, 0.1);
  EXPECT_GT(drift.slides.effectSeconds, drift.slides.slideSeconds - 0.1f);
  EXPECT_EQ(grip.slides.slideSeconds, 0.0f);
  EXPECT_LT(drift.seconds, 1.05 * grip.seconds) << "grip " << grip.seconds << " s, drift " << drift.seconds << " s";
  RecordProperty("grip", std::to_string(grip.seconds));
  RecordProperty("drift", std::to_string(drift.seconds));
  RecordProperty("banked", std::to_string(drift.banked));
}

// Spun round and rolling backwards on the straight: the brain asks for full brake, and
// the stick that brakes a car rolling forward reverses one rolling back. The bot pushes
// it forward instead, so the car stops and drives on along the road.
TEST(DriftCorner, ASpunBotRollingBackwardsStopsAndDrivesOn) {
  SquareTrack square(content::BotStyle::Grip);
  square.runtime.Frame(1.0f / 60.0f);
  engine::Rigidbody& body = *square.car->Body();
  body.SetVelocity(square.car->GetTransform().Forward() * -9.0f);
  const float start = square.Along();
  double fullReverse = 0.0, longest = 0.0;
  auto& input = square.runtime.Service<engine::Input>();
  for (int frame = 0; frame < 60 * 8; ++frame) {
    square.runtime.Frame(1.0f / 60.0f);
    const bool reversing = input.GetAxis("Vertical") < -0.9f && square.car->ForwardSpeed() < -1.0f;
    fullReverse = reversing ? fullReverse + 1.0 / 60.0 : 0.0;
    longest = std::max(longest, fullReverse);
  }
  EXPECT_LT(longest, 0.5) << "seconds reversing at full throttle";
  EXPECT_GT(square.DrivenFrom(start), 40.0f) << "metres driven on along the road";
}

}  // namespace

namespace {

// The bot's driver comes from the race's seed: the same seed, the same driver; over a few
// seeds every style, drift the most and grip the least, and skills around a good
// player's; what the caller pins stays.
TEST(DriftCorner, TheBotsDriverIsDrawnFromTheSeed) {
  engine::Runtime runtime;
  auto& bot = runtime.CreateObject("RaceBot").AddComponent<content::RaceBot>();
  std::map<content::BotStyle, int> styles;
  std::set<float> skills;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    bot.DrawDriver(seed);
    const float skill = bot.skill;
    const content::BotStyle style = bot.style;
    bot.DrawDriver(seed);
    EXPECT_EQ(bot.skill, skill);
    EXPECT_EQ(bot.style, style);
    EXPECT_NEAR(skill, content::RaceBot::kDefaultSkill, 0.05f + 1e-6f);
    ++styles[style];
    skills.insert(skill);
  }
  // A drift game's players lean to drifting: grip drivers are the fewest.
  EXPECT_GT(styles[content::BotStyle::Grip], 0);
  EXPECT_GT(styles[content::BotStyle::Mixed], styles[content::BotStyle::Grip]);
  EXPECT_GT(styles[content::BotStyle::Drift], styles[content::BotStyle::Mixed]);
  EXPECT_GT(skills.size(), 20u);
  bot.DrawDriver(7, 0.5f, content::BotStyle::Grip);
  EXPECT_EQ(bot.skill, 0.5f);
  EXPECT_EQ(bot.style, content::BotStyle::Grip);
}

}  // namespace

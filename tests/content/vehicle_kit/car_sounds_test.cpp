// A kit car's engine note and tyre squeal, judged on the mixed samples.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "kit_test_support.h"
#include "vehicle_kit/car_sounds.h"
#include "vehicle_kit/wheel_effects.h"

namespace {

class CarSoundsTest : public kit_test::KitCarTest {
 protected:
  engine::AudioMixer mixer{48000};
  // Upward zero crossings per second of the left channel: the note's frequency.
  float Frequency() {
    std::vector<float> out(2 * 9600);
    mixer.Mix(runtime, out.data(), 9600);
    int crossings = 0;
    for (size_t i = 2; i < out.size(); i += 2)
      if (out[i - 2] < 0.0f && out[i] >= 0.0f) ++crossings;
    return static_cast<float>(crossings) / 0.2f;
  }
};

TEST_F(CarSoundsTest, EnginePitchRisesWithRpm) {
  vehicle_kit::CarController& car = MakeCar(Driven());
  // Only the engine: quiet the wheels' squeal sources.
  for (auto* w : {car.frontLeft.Get(), car.frontRight.Get(), car.rearLeft.Get(), car.rearRight.Get()})
    w->GetSceneObject().GetComponent<engine::AudioSource>()->mute = true;
  auto* engineSound = car.GetSceneObject().GetComponent<vehicle_kit::EngineSound>();
  ASSERT_NE(engineSound, nullptr);
  Seconds(1.0f);
  const float idleRpm = engineSound->Rpm();
  const float idle = Frequency();
  EXPECT_GT(idle, 20.0f) << "the engine runs at idle";
  SpeedUpTo(car, 60.0f);
  EXPECT_GT(engineSound->Rpm(), idleRpm + 1500.0f);
  const float revving = Frequency();
  EXPECT_GT(revving, 1.5f * idle);
}

TEST_F(CarSoundsTest, TyresSquealOnlyWhileTheySlide) {
  vehicle_kit::CarController& car = MakeCar(Driven());
  car.GetSceneObject().GetComponents<engine::AudioSource>().front()->mute = true;  // the engine
  auto* fx = car.rearLeft->GetSceneObject().GetComponent<vehicle_kit::WheelEffects>();
  SpeedUpTo(car, 50.0f);
  input().SetAxis("Vertical", 0.3f);
  Seconds(1.5f);
  EXPECT_FALSE(fx->PlayingAudio()) << "cruising straight";
  EXPECT_EQ(fx->RunningTrail(), nullptr);
  // Handbrake and full lock: the rear steps out.
  input().SetAxis("Horizontal", 1.0f);
  input().SetAxis("Jump", 1.0f);
  Seconds(0.6f);
  EXPECT_TRUE(fx->PlayingAudio());
  EXPECT_NE(fx->RunningTrail(), nullptr);
  EXPECT_GT(fx->LiveParticleCount(), 0);
  std::vector<float> out(2 * 4800);
  mixer.Mix(runtime, out.data(), 4800);
  float peak = 0.0f;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.05f);
  // Let go and stop: the squeal ends, the smoke fades, the mark stays behind.
  input().SetAxis("Horizontal", 0.0f);
  input().SetAxis("Jump", 0.0f);
  input().SetAxis("Vertical", -1.0f);
  Seconds(4.0f);
  EXPECT_FALSE(fx->PlayingAudio());
  EXPECT_EQ(fx->RunningTrail(), nullptr);
  EXPECT_EQ(fx->LiveParticleCount(), 0);
}

}  // namespace

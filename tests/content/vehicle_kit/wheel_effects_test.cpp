// Wheel effects: smoke at the contact point, the skid sound mark, and skid trails.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/audio/audio_source.h"
#include "kit_test_support.h"
#include "vehicle_kit/wheel_effects.h"

namespace {

using engine::Vec3;
using vehicle_kit::WheelEffects;

class WheelEffectsTest : public kit_test::KitCarTest {
 protected:
  vehicle_kit::CarController* car = nullptr;
  WheelEffects* fx = nullptr;
  void SetUp() override {
    KitCarTest::SetUp();
    car = &MakeCar(Driven());
    fx = car->rearRight->GetSceneObject().GetComponent<WheelEffects>();
    Seconds(1.0f);  // settled on the ground
  }
};

TEST_F(WheelEffectsTest, SmokeRisesFromTheContactPoint) {
  ASSERT_NE(fx, nullptr);
  fx->EmitTyreSmoke();
  Vec3 centre;
  engine::Quat rotation;
  car->rearRight->GetWorldPose(centre, rotation);
  Vec3 contact = centre - car->rearRight->GetTransform().Up() * car->rearRight->radius;
  EXPECT_LT(engine::Distance(fx->EmitterPosition(), contact), 1e-4f);
  EXPECT_NEAR(contact.y, 0.0f, 0.02f);  // on the road
  ASSERT_EQ(fx->Particles().size(), 1u);
  EXPECT_LT(engine::Distance(fx->Particles()[0].position, contact), 1e-4f);
  Frames(30);
  EXPECT_GT(fx->Particles()[0].position.y, contact.y);
}

TEST_F(WheelEffectsTest, ParticlesLiveInAFixedRing) {
  const size_t capacity = fx->Particles().capacity();
  ASSERT_EQ(capacity, fx->maxParticles);
  for (size_t i = 0; i < 3 * fx->maxParticles + 5; ++i) fx->EmitTyreSmoke();
  EXPECT_EQ(fx->Particles().size(), fx->maxParticles);
  EXPECT_EQ(fx->Particles().capacity(), capacity);  // no growth: emitting never allocates
  EXPECT_EQ(fx->EmittedCount(), static_cast<long>(3 * fx->maxParticles + 5));
  EXPECT_EQ(fx->LiveParticleCount(), static_cast<int>(fx->maxParticles));
  Seconds(fx->lifetime + 0.1f);
  EXPECT_EQ(fx->LiveParticleCount(), 0);
}

TEST_F(WheelEffectsTest, SkidSoundMarkFollowsPlayAndStop) {
  auto* audio = car->rearRight->GetSceneObject().GetComponent<engine::AudioSource>();
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(fx->PlayingAudio());
  EXPECT_FALSE(audio->IsPlaying());
  fx->PlayAudio();
  EXPECT_TRUE(fx->PlayingAudio());
  EXPECT_TRUE(audio->IsPlaying());
  fx->PlayAudio();  // already playing: not restarted
  EXPECT_EQ(audio->PlayCount(), 1);
  Seconds(2.5f);  // the clip loops
  EXPECT_TRUE(audio->IsPlaying());
  fx->StopAudio();
  EXPECT_FALSE(fx->PlayingAudio());
  EXPECT_FALSE(audio->IsPlaying());
}

TEST_F(WheelEffectsTest, TrailFollowsTheWheelUntilEndedThenStaysAndExpires) {
  EXPECT_EQ(fx->RunningTrail(), nullptr);
  fx->EndSkidTrail();  // nothing running: nothing happens
  SpeedUpTo(*car, 30.0f);
  fx->EmitTyreSmoke();
  vehicle_kit::SkidTrail* trail = fx->RunningTrail();
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->GetTransform().Parent(), &fx->GetTransform());
  engine::Handle<engine::SceneObject> trailObject(&trail->GetSceneObject());
  for (int i = 0; i < 25; ++i) {
    Steps(1);
    fx->EmitTyreSmoke();
  }
  EXPECT_EQ(fx->RunningTrail(), trail);  // one trail per skid
  EXPECT_GT(trail->Points().size(), 5u);
  EXPECT_LT(engine::Distance(trail->GetTransform().Position(), fx->ContactPoint()), 1e-3f);

  fx->EndSkidTrail();
  EXPECT_EQ(fx->RunningTrail(), nullptr);
  EXPECT_EQ(trail->GetTransform().Parent(), nullptr);
  Vec3 left = trail->GetTransform().Position();
  Seconds(1.0f);
  ASSERT_TRUE(trailObject);
  EXPECT_EQ(trail->GetTransform().Position(), left);  // stays on the road as the car drives on
  Seconds(fx->trailLifetime);
  ASSERT_TRUE(trailObject);  // kept in the pool, faded away
  EXPECT_EQ(trail->Opacity(), 0.0f);

  fx->EmitTyreSmoke();  // the next skid starts a trail of its own
  EXPECT_NE(fx->RunningTrail(), nullptr);
}

TEST_F(WheelEffectsTest, SkidsComeFromTheWheelsPoolMostFadedFirst) {
  SpeedUpTo(*car, 30.0f);
  std::vector<vehicle_kit::SkidTrail*> used;
  for (size_t i = 0; i <= fx->trailPoolSize; ++i) {
    fx->EmitTyreSmoke();
    used.push_back(fx->RunningTrail());
    if (i == fx->trailPoolSize) break;  // looked at below, as it was taken up
    Steps(3);
    fx->EmitTyreSmoke();
    fx->EndSkidTrail();
    Steps(2);
  }
  // Each of the pool's trails once while all still show, then the one ended first.
  std::vector<vehicle_kit::SkidTrail*> distinct(used.begin(), used.end() - 1);
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
  // Taken up fresh, on the wheel, at the contact point.
  EXPECT_EQ(used.back(), used.front());
  vehicle_kit::SkidTrail* reused = used.back();
  EXPECT_EQ(reused->GetTransform().Parent(), &fx->GetTransform());
  EXPECT_FALSE(reused->Fading());
  ASSERT_EQ(reused->Points().size(), 1u);
  EXPECT_LT(engine::Distance(reused->Points().front(), fx->ContactPoint()), 1e-3f);
  EXPECT_GT(used[1]->Opacity(), 0.0f);  // the others still fade on the road
  EXPECT_TRUE(used[1]->Fading());
  EXPECT_EQ(used[1]->GetTransform().Parent(), nullptr);
}

}  // namespace

/*
 * Checks that points are earned only over ground tagged as road when road detection is on. The
 * track is a pair of flat boxes, and the tests move the ray's origin over them instead of driving
 * the car. A routine in the scorer casts the ray every 0.1 s and keeps the last answer in
 * isOnRoad, so a move takes effect only after some time has run.
 */
#include <gtest/gtest.h>

#include "drift_test_scene.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace {

using drift_test::DriftScene;

// Road and grass side by side below the car's ray origin; nothing further out.
class DriftRoadDetection : public DriftScene {
 protected:
  engine::Transform* spot = nullptr;

  // Callers hold the build scope. A box 1 m high centred at y = -0.5 has its top at 0, and the 10
  // m width puts road at x from -5 to 5 and grass from 15 to 25.
  void Ground(const char* name, const char* tag, engine::Vec3 centre) {
    engine::SceneObject& g = Create(name);
    g.SetTag(tag);
    g.GetTransform().SetPosition(centre);
    g.AddComponent<engine::BoxCollider>().SetSize({10, 1, 10});
  }

  void BuildTrack(bool roadDetection) {
    Build([&](game::DriftManager& d) {
      d.roadDetection = roadDetection;
      d.maxDriftScore = 100000;  // the cap plays no part here
    });
    engine::Runtime::BuildScope scope(runtime);
    Ground("Tarmac", "Road", {0, -0.5f, 0});
    Ground("Grass", "Terrain", {20, -0.5f, 0});
    spot = &Create("Raycast Spot", &carObject->GetTransform()).GetTransform();
    spot->SetPosition({0, 1, 0});
    dm->raycastSpot = spot;
  }

  float PointsOver(engine::Vec3 where, float seconds) {
    spot->SetPosition(where);
    // Two ray intervals, so isOnRoad has settled for the new place before the score is read and
    // only the slide that follows is measured.
    RunFor(0.2f);  // the ray looks every 0.1 s
    const float before = dm->driftScore();
    Slide(seconds);
    return dm->driftScore() - before;
  }
};

TEST_F(DriftRoadDetection, OffTheRoadPointsStopWhileTheDriftAndMultiplierGoOn) {
  BuildTrack(true);
  Frames(1);
  Slide(0.5f);
  EXPECT_TRUE(dm->isOnRoad);
  EXPECT_EQ(dm->hit.collider->GetSceneObject().Name(), "Tarmac");
  EXPECT_NEAR(PointsOver({2, 1, 0}, 1.0f), 60.0f, 1.0f);

  // Over nothing the ray misses and the last answer holds.
  EXPECT_NEAR(PointsOver({60, 1, 0}, 1.0f), 60.0f, 1.0f);
  EXPECT_TRUE(dm->isOnRoad);

  const float factorBefore = dm->driftFactor;
  EXPECT_FLOAT_EQ(PointsOver({20, 1, 0}, 1.5f), 0.0f);
  EXPECT_FALSE(dm->isOnRoad);
  EXPECT_TRUE(dm->isDrifting);
  EXPECT_TRUE(panel->ActiveSelf());
  // The 1.5 s slide holds at least one full one-second step of the multiplier.
  EXPECT_GT(dm->driftFactor, factorBefore) << "the multiplier keeps climbing off-road";

  EXPECT_NEAR(PointsOver({0, 1, 0}, 0.5f), 30.0f, 1.0f) << "back on the road";
}

TEST_F(DriftRoadDetection, PointsWaitForTheFirstRoadRay) {
  BuildTrack(true);
  Frames(1);
  EXPECT_FALSE(dm->isOnRoad);
  // Shorter than one ray interval: the car is over the road, but no ray has said so yet.
  Slide(0.05f);
  EXPECT_FLOAT_EQ(dm->driftScore(), 0.0f);
  EXPECT_EQ(dm->RunningRoutines("RayscastUpdate"), 1);
}

TEST_F(DriftRoadDetection, RayFollowsTheSpotsOwnDownDirection) {
  BuildTrack(true);
  {
    engine::Runtime::BuildScope scope(runtime);
    // The deck's underside is at y = 5, 4 m above the spot, so the turned ray meets road while a
    // ray along the world's down would meet grass.
    Ground("Bridge Deck", "Road", {20, 5.5f, 0});  // over the grass
  }
  spot->SetPosition({20, 1, 0});
  spot->SetRotation(engine::Quat::Euler(180, 0, 0));  // upside down: "down" points at the deck
  Frames(1);
  RunFor(0.2f);
  EXPECT_TRUE(dm->isOnRoad);
  spot->SetRotation(engine::Quat::Identity());
  RunFor(0.2f);
  EXPECT_FALSE(dm->isOnRoad);
}

TEST_F(DriftRoadDetection, WithoutRoadDetectionEveryGroundScores) {
  BuildTrack(false);
  // Over grass, where detection would give nothing; here the ray routine is never started and the
  // full 60 points count.
  spot->SetPosition({20, 1, 0});
  Frames(1);
  Slide(1.0f);
  EXPECT_FLOAT_EQ(dm->driftScore(), 60.0f);
  EXPECT_EQ(dm->RunningRoutines("RayscastUpdate"), 0);
}

TEST_F(DriftRoadDetection, RayLooksOnlyAHundredMetresDown) {
  BuildTrack(true);
  // The ray reaches 100 m: from 101 it stops a metre short of the road, from 99 it hits.
  spot->SetPosition({0, 101, 0});  // top of the road is at 0
  Frames(1);
  RunFor(0.3f);
  EXPECT_FALSE(dm->isOnRoad);
  spot->SetPosition({0, 99, 0});
  RunFor(0.2f);
  EXPECT_TRUE(dm->isOnRoad);
}

}  // namespace

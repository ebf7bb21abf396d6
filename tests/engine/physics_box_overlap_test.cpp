// The overlap tests that answer trigger boxes against bodies of boxes, and parts clear of static boxes.
#include <gtest/gtest.h>

#include "engine/physics/box_overlap.h"

namespace {

btTransform Pose(btVector3 position, btScalar yawDeg = 0, btScalar pitchDeg = 0) {
  btQuaternion q;
  q.setEulerZYX(0, yawDeg * SIMD_RADS_PER_DEG, pitchDeg * SIMD_RADS_PER_DEG);
  return btTransform(q, position);
}

TEST(BoxOverlapTest, SeparatesOnFaceAndEdgeAxesAndCountsTouching) {
  const btVector3 unit(0.5f, 0.5f, 0.5f);  // 1 m cubes
  struct Case {
    const char* label;
    btTransform b;
    btVector3 halfB;
    bool overlap;
    bool apartByFace;  // by more than 1 cm
  };
  const Case cases[] = {
      {"same place", Pose({0, 0, 0}), unit, true, false},
      {"apart along x", Pose({1.2f, 0, 0}), unit, false, true},
      {"apart along x by less than the gap", Pose({1.005f, 0, 0}), unit, false, false},
      {"faces touching", Pose({1.0f, 0, 0}), unit, true, false},
      {"a thin gate crossed", Pose({0, 0, 0.4f}), {4, 2, 0.05f}, true, false},
      {"turned 45 degrees, corner in", Pose({1.15f, 0, 0}, 45), unit, true, false},
      {"turned 45 degrees, corner short", Pose({1.25f, 0, 0}, 45), unit, false, true},
      // Turned about two axes and placed off the diagonal: only an edge-edge axis separates.
      {"edge past edge", Pose({1.05f, 1.05f, 0}, 45, 45), unit, false, false},
      {"edge into edge", Pose({0.95f, 0.95f, 0}, 45, 45), unit, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::BoxesOverlap(Pose({0, 0, 0}), unit, c.b, c.halfB), c.overlap) << c.label;
    EXPECT_EQ(engine::BoxesOverlap(c.b, c.halfB, Pose({0, 0, 0}), unit), c.overlap) << c.label << " (swapped)";
    EXPECT_EQ(engine::BoxesApartByFace(Pose({0, 0, 0}), unit, c.b, c.halfB, 0.01f), c.apartByFace) << c.label;
    EXPECT_EQ(engine::BoxesApartByFace(c.b, c.halfB, Pose({0, 0, 0}), unit, 0.01f), c.apartByFace)
        << c.label << " (swapped)";
  }
}

}  // namespace

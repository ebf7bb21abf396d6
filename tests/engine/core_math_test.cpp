/*
 * Pins down the conventions of the math library: scalar helpers, vectors, quaternions and colours.
 * Most tests walk a table of inputs with hand-checked results. Vectors are compared by distance
 * and quaternions by what they do to the basis vectors, because q and -q have different components
 * but turn things the same way. The quaternion tests lean on one another: Euler and AngleAxis are
 * checked against plain axis directions, and then supply the expected rotations for LookRotation
 * and Slerp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/math.h"

namespace {
using engine::Quat;
using engine::Vec3;

// std::to_string prints six decimals, so 2e-5 shows as 0.000020 and anything under about 5e-7 as
// zero.
std::string Str(Vec3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tol = 1e-5f) {
  // Absolute distance, not relative. A NaN in either vector makes the comparison false and so
  // counts as a failure.
  if ((actual - expected).Length() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Str(actual) << " expected " << Str(expected);
}

// Same rotation: both move every basis vector to the same place (q and -q count as equal).
::testing::AssertionResult SameRotation(Quat a, Quat b, float tol = 1e-4f) {
  // Three independent directions determine a rotation completely, so agreeing on them means
  // agreeing everywhere.
  for (Vec3 v : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) {
    if ((a * v - b * v).Length() > tol)
      return ::testing::AssertionFailure() << "moves " << Str(v) << " to " << Str(a * v) << " and " << Str(b * v);
  }
  return ::testing::AssertionSuccess();
}

TEST(CoreMathScalar, Sign) {
  struct Case { float v, expected; };
  // Zero of either sign counts as positive, so the result is 1 or -1 and not 0. The 1e-30 cases
  // rule out a dead zone around zero.
  const Case cases[] = {{0.0f, 1.0f}, {-0.0f, 1.0f}, {2.5f, 1.0f}, {-3.0f, -1.0f}, {1e-30f, 1.0f}, {-1e-30f, -1.0f}};
  for (const Case& c : cases) EXPECT_EQ(engine::Sign(c.v), c.expected) << c.v;
}

TEST(CoreMathScalar, LerpClampsItsParameter) {
  struct Case { float a, b, t, expected; };
  // The ends may run downwards: 10 to 0 at 0.25 is 10 - 10 * 0.25 = 7.5. For -5 to 5, t = 3 is cut
  // to 1 and gives 5.
  const Case cases[] = {
      {0, 10, 0.5f, 5}, {0, 10, 0, 0}, {0, 10, 1, 10}, {0, 10, -1, 0}, {0, 10, 2, 10},
      {10, 0, 0.25f, 7.5f}, {-5, 5, 3, 5}, {4, 4, 0.7f, 4},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(engine::Lerp(c.a, c.b, c.t), c.expected) << c.a << ".." << c.b << " t=" << c.t;
  }
  // Unclamped keeps going past the ends.
  EXPECT_FLOAT_EQ(engine::LerpUnclamped(0, 10, 2), 20);
  EXPECT_FLOAT_EQ(engine::LerpUnclamped(0, 10, -1), -10);
}

TEST(CoreMathScalar, InverseLerpClampsAndIsZeroForEqualEnds) {
  struct Case { float a, b, v, expected; };
  // Reversed ends work too: (2.5 - 10) / (0 - 10) = 0.75. Equal ends would divide by zero, so the
  // result is fixed at 0 whether the value lies on, above or below them.
  const Case cases[] = {
      {0, 10, 5, 0.5f}, {0, 10, -5, 0}, {0, 10, 15, 1}, {10, 0, 2.5f, 0.75f},
      {-2, 2, 1, 0.75f}, {3, 3, 3, 0}, {3, 3, 100, 0}, {3, 3, -100, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(engine::InverseLerp(c.a, c.b, c.v), c.expected) << c.a << ".." << c.b << " v=" << c.v;
  }
}

TEST(CoreMathScalar, ClampMoveTowardsDeltaAngle) {
  EXPECT_EQ(engine::Clamp(5, 0, 3), 3);
  EXPECT_EQ(engine::Clamp(-5, 0, 3), 0);
  EXPECT_FLOAT_EQ(engine::Clamp(0.5f, 0.0f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(engine::Clamp01(-0.1f), 0.0f);
  EXPECT_FLOAT_EQ(engine::Clamp01(1.1f), 1.0f);

  struct Move { float current, target, maxDelta, expected; };
  // A step larger than the remaining gap stops at the target: 9 towards 10 by 3 gives 10, not 12.
  const Move moves[] = {{0, 10, 3, 3}, {0, -10, 3, -3}, {9, 10, 3, 10}, {10, 10, 3, 10}};
  for (const Move& m : moves) {
    EXPECT_FLOAT_EQ(engine::MoveTowards(m.current, m.target, m.maxDelta), m.expected) << m.current << "->" << m.target;
  }

  struct Delta { float from, to, expected; };
  // The shortest signed turn. 350 to 10 is -340, which wraps to 20. A half turn comes out as 180
  // rather than -180, also when it is written as 540.
  const Delta deltas[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 540, 180}, {-720, 90, 90}, {45, 45, 0}};
  for (const Delta& d : deltas) {
    EXPECT_FLOAT_EQ(engine::DeltaAngle(d.from, d.to), d.expected) << d.from << "->" << d.to;
  }
}

TEST(CoreMathVec3, NormalizedGivesZeroBelowTheThreshold) {
  struct Case { Vec3 v, expected; };
  // The threshold applies to the length, not to single components: three components of 5e-6 give
  // 8.7e-6, which is still below 1e-5. Just above it, the vector is scaled to full unit length.
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}},
      {{0, 0, -7}, {0, 0, -1}},
      {{0, 0, 2e-5f}, {0, 0, 1}},             // just above 0.00001
      {{9e-6f, 0, 0}, {0, 0, 0}},             // just below
      {{5e-6f, 5e-6f, 5e-6f}, {0, 0, 0}},     // length 8.7e-6
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(c.v.Normalized(), c.expected)) << Str(c.v);
}

TEST(CoreMathVec3, AxesAndCrossFollowTheWorldConvention) {
  // x right, y up, z forward: up x forward is right (LookRotation builds on this).
  EXPECT_EQ(engine::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
  EXPECT_EQ(engine::Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up());
  EXPECT_FLOAT_EQ(engine::Angle(Vec3::Forward(), Vec3::Right()), 90.0f);
  // The sign is positive when the cross product of from and to points along the axis. Forward x
  // right is up, hence +90 here and -90 for left.
  EXPECT_FLOAT_EQ(engine::SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90.0f);
  EXPECT_FLOAT_EQ(engine::SignedAngle(Vec3::Forward(), Vec3::Left(), Vec3::Up()), -90.0f);
  // A zero vector has no direction, and the angle is defined as 0 rather than NaN.
  EXPECT_EQ(engine::Angle(Vec3::Zero(), Vec3::Forward()), 0.0f);
  // The normal need not have unit length: the part along it is 10 / 25 * (0, 5, 0) = (0, 2, 0),
  // which leaves (1, 0, 3).
  EXPECT_TRUE(Near(engine::ProjectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3}));
}

TEST(CoreMathQuat, EulerTurnsAboutTheWorldAxesInZXYOrder) {
  struct Case { Vec3 euler, v, expected; const char* what; };
  // Single turns fix the direction of each axis, and the combined ones fix the order. For {0, 90,
  // 90}, the roll takes up to left, then the yaw takes left to forward.
  const Case cases[] = {
      {{0, 90, 0}, Vec3::Forward(), Vec3::Right(), "yaw right"},
      {{0, 90, 0}, Vec3::Right(), Vec3::Back(), "yaw right moves right to back"},
      {{0, -90, 0}, Vec3::Forward(), Vec3::Left(), "yaw left"},
      {{90, 0, 0}, Vec3::Forward(), Vec3::Down(), "pitch down"},
      {{0, 0, 90}, Vec3::Right(), Vec3::Up(), "roll"},
      // Order: x before y. y first would give Right.
      {{90, 90, 0}, Vec3::Forward(), Vec3::Down(), "pitch then yaw"},
      // Order: z before y. y first would give Left.
      {{0, 90, 90}, Vec3::Up(), Vec3::Forward(), "roll then yaw"},
      // Order: z before x. x first would give Up.
      {{90, 0, 90}, Vec3::Right(), Vec3::Forward(), "roll then pitch"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Quat::Euler(c.euler) * c.v, c.expected)) << c.what;
  }
}

TEST(CoreMathQuat, AngleAxis) {
  // Sine and cosine of 45 degrees: a yaw halfway from forward to right has this much of each.
  const float h = std::sqrt(0.5f);
  struct Case { float deg; Vec3 axis, v, expected; };
  const Case cases[] = {
      {90, Vec3::Up(), Vec3::Forward(), Vec3::Right()},
      {-90, Vec3::Up(), Vec3::Right(), Vec3::Forward()},
      {90, Vec3::Right(), Vec3::Up(), Vec3::Forward()},
      {180, Vec3::Forward(), Vec3::Right(), Vec3::Left()},
      {45, Vec3::Up(), Vec3::Forward(), {h, 0, h}},
      {90, {0, 2, 0}, Vec3::Forward(), Vec3::Right()},  // axis length does not matter
      {360, {1, 1, 0}, {0.3f, -2, 5}, {0.3f, -2, 5}},
      {90, Vec3::Zero(), Vec3::Forward(), Vec3::Forward()},  // no axis: no turn
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Quat::AngleAxis(c.deg, c.axis) * c.v, c.expected)) << c.deg << " about " << Str(c.axis);
  }
  // The angle between two rotations is the whole turn from one to the other, whatever the axis: 70
  // degrees about a skew axis that isn't of unit length.
  EXPECT_NEAR(engine::Angle(Quat::Identity(), Quat::AngleAxis(70, {1, 2, 3})), 70.0f, 1e-3f);
}

TEST(CoreMathQuat, EulerAnglesRoundTrip) {
  struct Case { Vec3 euler; bool sameAngles; };
  // sameAngles marks the inputs whose angles come back unchanged. Looking straight up or down, the
  // whole turn is reported as yaw with zero roll, so {90, 30, 0} survives while {90, 0, 40}
  // doesn't. {120, 0, 0} is the same rotation as {60, 180, 180}.
  const Case cases[] = {
      {{0, 0, 0}, true},       {{30, 40, 50}, true},     {{10, 200, 350}, true},   {{-45, -170, 10}, true},
      {{89, 120, 30}, true},   {{0, -1e-5f, 0}, true},   {{300, 5, 181}, true},
      // Straight up/down: yaw and roll share an axis, only the rotation itself comes back.
      {{90, 30, 0}, true},     {{-90, 30, 0}, true},     {{90, 0, 40}, false},     {{270, 10, 20}, false},
      {{-90, -120, 0}, true},  {{89.999f, 60, 170}, false},
      // Pitch past 90 comes back as the equivalent pitch within -90..90.
      {{120, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Quat q = Quat::Euler(c.euler);
    Vec3 e = q.EulerAngles();
    for (float a : {e.x, e.y, e.z}) {
      EXPECT_GE(a, 0.0f) << Str(c.euler);
      // The upper bound is strict, which matters for the yaw of -1e-5: adding 360 to it in float
      // rounds to exactly 360, and that must still come back as less than 360.
      EXPECT_LT(a, 360.0f) << Str(c.euler);
    }
    EXPECT_TRUE(SameRotation(Quat::Euler(e), q)) << Str(c.euler) << " -> " << Str(e);
    if (c.sameAngles) {
      // Compared as wrapped differences because the results lie in 0..360: -45 returns as 315, and
      // an angle of 0 may return as slightly less than 360.
      EXPECT_NEAR(engine::DeltaAngle(e.x, c.euler.x), 0.0f, 0.01f) << Str(c.euler) << " -> " << Str(e);
      EXPECT_NEAR(engine::DeltaAngle(e.y, c.euler.y), 0.0f, 0.01f) << Str(c.euler) << " -> " << Str(e);
      EXPECT_NEAR(engine::DeltaAngle(e.z, c.euler.z), 0.0f, 0.01f) << Str(c.euler) << " -> " << Str(e);
    }
  }
}

TEST(CoreMathQuat, LookRotationPointsForwardAndStaysUpright) {
  // None of these is exactly vertical, though {0.01, 1, 0} is close. Vertical directions have no
  // level right and are tested separately.
  const Vec3 dirs[] = {Vec3::Forward(), Vec3::Right(), Vec3::Back(), Vec3::Left(), {1, 1, 1},
                       {0, -0.5f, 1},   {3, 0, -4},     {-2, 7, 0.5f}, {0.01f, 1, 0}};
  for (Vec3 d : dirs) {
    Quat q = Quat::LookRotation(d);
    Vec3 f = d.Normalized();
    EXPECT_TRUE(Near(q * Vec3::Forward(), f)) << Str(d);
    // No roll: right stays level and on the right-hand side of the direction.
    Vec3 right = q * Vec3::Right();
    EXPECT_NEAR(right.y, 0.0f, 1e-5f) << Str(d);
    // Up x forward is right, so this fixes the side as well as the level; a mirrored or
    // upside-down frame would fail.
    EXPECT_TRUE(Near(right, engine::Cross(Vec3::Up(), f).Normalized())) << Str(d);
    // Up is the world up tilted only as far as the direction needs.
    Vec3 up = q * Vec3::Up();
    EXPECT_GT(up.y, 0.0f) << Str(d);
    EXPECT_NEAR(engine::Dot(up, f), 0.0f, 1e-5f) << Str(d);
  }
  EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Right()), Quat::Euler(0, 90, 0)));
  // The direction's length doesn't matter.
  EXPECT_TRUE(SameRotation(Quat::LookRotation({0, 0, 5}), Quat::Identity()));
}

TEST(CoreMathQuat, LookRotationEdgeCases) {
  // Along the up axis there is no level right; forward must still point the right way.
  for (Vec3 d : {Vec3::Up(), Vec3::Down()}) {
    Quat q = Quat::LookRotation(d);
    EXPECT_TRUE(Near(q * Vec3::Forward(), d)) << Str(d);
    // Which way right points is left open here; it only has to be perpendicular to the direction.
    EXPECT_NEAR(engine::Dot(q * Vec3::Right(), d), 0.0f, 1e-5f) << Str(d);
  }
  // A custom up: looking forward while lying on the right side.
  Quat onSide = Quat::LookRotation(Vec3::Forward(), Vec3::Right());
  EXPECT_TRUE(Near(onSide * Vec3::Forward(), Vec3::Forward()));
  // Forward and the given up are already perpendicular, so up is reached exactly instead of being
  // tilted.
  EXPECT_TRUE(Near(onSide * Vec3::Up(), Vec3::Right()));
  // A zero direction gives no heading, and the result is identity rather than a quaternion of
  // NaNs.
  EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
}

TEST(CoreMathQuat, SlerpEndpointsMidpointAndClamp) {
  struct Case { Quat a, b, mid; };
  // In the last case the ends are 0.02 degrees apart, where the textbook formula divides by a sine
  // close to zero. Half of that moves a vector by about 1.7e-4, above the 1e-4 tolerance, so
  // returning either end instead of the middle fails.
  const Case cases[] = {
      {Quat::Identity(), Quat::Euler(0, 90, 0), Quat::Euler(0, 45, 0)},
      {Quat::Euler(0, 10, 0), Quat::Euler(0, 170, 0), Quat::Euler(0, 90, 0)},
      {Quat::Euler(-30, 0, 0), Quat::Euler(30, 0, 0), Quat::Identity()},
      {Quat::AngleAxis(20, {1, 1, 0}), Quat::AngleAxis(100, {1, 1, 0}), Quat::AngleAxis(60, {1, 1, 0})},
      {Quat::Identity(), Quat::Euler(0, 0.02f, 0), Quat::Euler(0, 0.01f, 0)},  // nearly equal ends
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameRotation(engine::Slerp(c.a, c.b, 0.0f), c.a));
    EXPECT_TRUE(SameRotation(engine::Slerp(c.a, c.b, 1.0f), c.b));
    EXPECT_TRUE(SameRotation(engine::Slerp(c.a, c.b, 0.5f), c.mid));
    // Parameters outside 0..1 stop at the ends and don't turn further.
    EXPECT_TRUE(SameRotation(engine::Slerp(c.a, c.b, -1.0f), c.a));
    EXPECT_TRUE(SameRotation(engine::Slerp(c.a, c.b, 2.0f), c.b));
    // The same rotation written as -q must not send it the long way round.
    Quat negB{-c.b.x, -c.b.y, -c.b.z, -c.b.w};
    EXPECT_TRUE(SameRotation(engine::Slerp(c.a, negB, 0.5f), c.mid));
  }
  // Constant angular speed along the way.
  Quat a = Quat::Identity(), b = Quat::Euler(0, 120, 0);
  // Blending the components and normalizing would reach the middle correctly but lag elsewhere: at
  // 0.25 it gives about 27.8 degrees instead of 30, far outside the tolerance.
  for (float t : {0.1f, 0.25f, 0.6f, 0.9f}) {
    EXPECT_NEAR(engine::Angle(a, engine::Slerp(a, b, t)), 120.0f * t, 0.05f) << t;
  }
}

TEST(CoreMathQuat, InverseUndoesTheRotation) {
  const Quat rotations[] = {Quat::Euler(0, 90, 0), Quat::Euler(30, 40, 50), Quat::AngleAxis(170, {1, -2, 0.5f}),
                            Quat::LookRotation({1, 1, 1})};
  const Vec3 v{0.3f, -2.0f, 5.0f};
  for (Quat q : rotations) {
    // Checked on both sides, since quaternion products depend on their order.
    EXPECT_TRUE(SameRotation(q.Inverse() * q, Quat::Identity()));
    EXPECT_TRUE(SameRotation(q * q.Inverse(), Quat::Identity()));
    // The looser tolerance allows for a vector about 5.4 long, whose rounding error grows with its
    // length.
    EXPECT_TRUE(Near(q.Inverse() * (q * v), v, 1e-4f));
  }
  EXPECT_TRUE(Near(Quat::Euler(0, 90, 0).Inverse() * Vec3::Right(), Vec3::Forward()));
}

TEST(CoreMathQuat, FromToRotationAndRotateTowards) {
  struct Case { Vec3 from, to; };
  // The inputs need not have unit length. For opposite vectors the cross product is zero and many
  // axes would do, so the check is where from ends up, not which rotation was picked.
  const Case cases[] = {{Vec3::Forward(), Vec3::Right()}, {Vec3::Up(), {1, 1, 0}}, {{1, 2, 3}, {-3, 0, 1}},
                        {Vec3::Forward(), Vec3::Back()},   {Vec3::Right(), Vec3::Left()}, {Vec3::Up(), Vec3::Up()}};
  for (const Case& c : cases) {
    Quat q = Quat::FromToRotation(c.from, c.to);
    EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized())) << Str(c.from) << " -> " << Str(c.to);
  }
  Quat to = Quat::Euler(0, 90, 0);
  EXPECT_NEAR(engine::Angle(Quat::Identity(), engine::RotateTowards(Quat::Identity(), to, 30)), 30.0f, 0.05f);
  // A limit beyond the 90 degrees that remain stops at the target without overshooting.
  EXPECT_TRUE(SameRotation(engine::RotateTowards(Quat::Identity(), to, 500), to));
  // q and -q are the same rotation.
  EXPECT_EQ(engine::Angle(to, Quat{-to.x, -to.y, -to.z, -to.w}), 0.0f);
}

TEST(CoreMathColor, LerpClamps) {
  engine::Color c = engine::Lerp(engine::Color::Black(), engine::Color::White(), 0.25f);
  EXPECT_FLOAT_EQ(c.r, 0.25f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  // Past either end, the result is exactly that end's colour.
  EXPECT_EQ(engine::Lerp(engine::Color::Red(), engine::Color::Blue(), 3.0f), engine::Color::Blue());
  EXPECT_EQ(engine::Lerp(engine::Color::Red(), engine::Color::Blue(), -3.0f), engine::Color::Red());
}

}  // namespace

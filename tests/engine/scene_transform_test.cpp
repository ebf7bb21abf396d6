/*
 * Checks the cached world pose of transforms in a hierarchy, the version that tells who may have
 * moved, and the shared count of watched moves. Compose works a pose out from local values alone
 * and serves as the yardstick for the cache. The larger tests are tables of changes applied in
 * turn to four transforms, each listing what should react. A case starts from the hierarchy the
 * previous one left, so the order of the rows matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <string>

#include "runtime_fixture.h"

namespace {

using engine::Quat;
using engine::Transform;
using engine::Vec3;

// World pose composed afresh from the local values, root first: what the
// cached pose of a transform must equal after any change above or at it.
void Compose(const Transform& t, Vec3& pos, Quat& rot, Vec3& scale) {
  if (!t.Parent()) {
    pos = t.LocalPosition();
    rot = t.LocalRotation();
    scale = t.LocalScale();
    return;
  }
  Vec3 pp, ps;
  Quat pr;
  Compose(*t.Parent(), pp, pr, ps);
  // The parent's scale applies first, then its rotation, then its position. With a parent at (1,
  // 2, 3), scale 2 and no rotation, a local (0, 1, 4) becomes (0, 2, 8) and lands at (1, 4, 11).
  pos = pp + pr * Scale(ps, t.LocalPosition());
  rot = pr * t.LocalRotation();
  // Scales multiply component by component without regard to rotation, so a turned child under an
  // unevenly scaled parent shows no shear in this value.
  scale = Scale(ps, t.LocalScale());
}

// Grand > Parent > Child, and Other beside Grand.
class TransformTest : public testing_support::RuntimeTest {
 protected:
  // Members are initialized in the order declared, so each parent has to stand above the child
  // that is created under it.
  Transform& grand = Create("Grand").GetTransform();
  Transform& parent = Create("Parent", &grand).GetTransform();
  Transform& child = Create("Child", &parent).GetTransform();
  Transform& other = Create("Other").GetTransform();
  // The order is shared with the moved flags of MoveCase, which are matched to it by index.
  Transform* all[4] = {&grand, &parent, &child, &other};

  void SetUp() override {
    grand.SetLocalPosition({1, 2, 3});
    grand.SetLocalRotation(Quat::Euler(0, 30, 0));
    grand.SetLocalScale({2, 2, 2});
    parent.SetLocalPosition({0, 1, 4});
    parent.SetLocalRotation(Quat::Euler(10, 0, 0));
    child.SetLocalPosition({0.5f, 0, -1});
    other.SetLocalPosition({-5, 0, 0});
  }

  // A change, and which of grand, parent, child, other it may have moved.
  struct MoveCase {
    const char* label;
    std::function<void()> change;
    bool moved[4];
  };
  // Each change in turn bumps the world version of exactly the transforms it moved;
  // with readPoses, every pose is read (the cache filled) before each change.
  void ExpectMoves(const std::vector<MoveCase>& cases, bool readPoses) {
    for (const MoveCase& c : cases) {
      uint64_t before[4];
      for (int i = 0; i < 4; ++i) {
        // Fills the cache, so that the change meets a valid pose it has to drop. Without this read
        // it meets one that may have been dropped already.
        if (readPoses) all[i]->Position();
        before[i] = all[i]->WorldVersion();
      }
      c.change();
      // Only a difference counts, not its size, so a case may move a transform several times. All
      // four are checked, which also catches a version bumped without need.
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(all[i]->WorldVersion() != before[i], c.moved[i]) << c.label << ", " << all[i]->GetSceneObject().Name();
      // Left out when poses are not to be read, because ExpectFresh reads all of them and would
      // refill the cache before the next case.
      if (readPoses) ExpectFresh(c.label);
    }
  }

  void ExpectFresh(const std::string& when) {
    for (Transform* t : all) {
      SCOPED_TRACE(when + ", " + t->GetSceneObject().Name());
      Vec3 pos, scale;
      Quat rot;
      // Recomputed from local values and never from the cache under test, so a stale pose cannot
      // agree with itself.
      Compose(*t, pos, rot, scale);
      EXPECT_EQ(t->Position(), pos);
      EXPECT_EQ(t->Rotation(), rot);
      EXPECT_EQ(t->LossyScale(), scale);
      EXPECT_EQ(t->TransformPoint({1, 1, 1}), pos + rot * Scale(scale, Vec3{1, 1, 1}));
    }
  }
};

TEST_F(TransformTest, CachedWorldPoseFollowsEveryChangeAndVersionsMarkWhoMayHaveMoved) {
  const std::vector<MoveCase> cases = {
      {"grand moves", [&] { grand.SetLocalPosition({4, 0, 0}); }, {true, true, true, false}},
      {"grand turns", [&] { grand.SetLocalEulerAngles({0, 75, 0}); }, {true, true, true, false}},
      {"grand grows", [&] { grand.SetLocalScale({1, 3, 1}); }, {true, true, true, false}},
      {"parent turns in world space", [&] { parent.SetRotation(Quat::Euler(0, -20, 5)); },
       {false, true, true, false}},
      {"parent spins in place", [&] { parent.Rotate({0, 0, 15}); }, {false, true, true, false}},
      {"child placed in world space", [&] { child.SetPosition({7, 7, 7}); },
       {false, false, true, false}},
      {"child moved and turned at once",
       [&] { child.SetPositionAndRotation({1, 0, 1}, Quat::Euler(0, 90, 0)); },
       {false, false, true, false}},
      {"child swung around a point",
       [&] { child.RotateAround({0, 0, 0}, {0, 1, 0}, 45); }, {false, false, true, false}},
      {"child looks at other", [&] { child.LookAt(other); }, {false, false, true, false}},
      {"child moves under other, staying put", [&] { child.SetParent(&other); },
       {false, false, true, false}},
      {"other moves, carrying child", [&] { other.Translate({0, 0, 2}); },
       {false, false, true, true}},
      {"child back under parent, keeping local values", [&] { child.SetParent(&parent, false); },
       {false, false, true, false}},
      {"parent becomes a root", [&] { parent.SetParent(nullptr, false); },
       {false, true, true, false}},
      {"grand moves, parent no longer with it", [&] { grand.SetLocalPosition({0, 9, 0}); },
       {true, false, false, false}},
  };
  ExpectFresh("at the start");
  // Reads every pose before and after each change, so a transform that missed its change shows up
  // as a stale pose in the very case that caused it.
  ExpectMoves(cases, true);
}

// A move stops at a pose already dropped; a version read without the pose must still
// see every later move, however many come before anyone reads a pose again.
TEST_F(TransformTest, VersionsReadWithoutThePoseSeeEveryMove) {
  const std::vector<MoveCase> cases = {
      {"grand moves", [&] { grand.SetLocalPosition({4, 0, 0}); }, {true, true, true, false}},
      {"grand moves again", [&] { grand.SetLocalPosition({5, 0, 0}); }, {true, true, true, false}},
      {"grand moves twice", [&] { grand.Translate({0, 1, 0}); grand.Translate({0, 1, 0}); },
       {true, true, true, false}},
      {"child's pose read between two moves of grand",
       [&] { grand.Rotate({0, 10, 0}); child.Position(); grand.Rotate({0, 10, 0}); }, {true, true, true, false}},
      {"parent moves", [&] { parent.SetLocalPosition({0, 0, 1}); }, {false, true, true, false}},
      {"child moves under other, keeping local values", [&] { child.SetParent(&other, false); },
       {false, false, true, false}},
      {"other moves, carrying child", [&] { other.SetLocalScale({1, 2, 1}); }, {false, false, true, true}},
      {"other moves again", [&] { other.SetLocalPosition({0, 0, 0}); }, {false, false, true, true}},
      {"parent moves, child no longer with it", [&] { parent.SetLocalPosition({0, 3, 1}); },
       {false, true, false, false}},
  };
  ExpectMoves(cases, false);
  // Poses are first compared here, after the whole table, so they must come out right however many
  // changes went by unread.
  ExpectFresh("after the moves");
}

TEST_F(TransformTest, WatchedMovesCountEveryMoveOfAWatchedTransformAndNoOther) {
  struct Case {
    const char* label;
    std::function<void()> change;
    bool counted;
  };
  // Rows carry both the hierarchy and the watching forward: parent is watched from the first row
  // to the ninth, where child takes over until the thirteenth. Watch and Unwatch must not count as
  // moves themselves, nor may a move of something below the watched transform.
  const Case cases[] = {
      {"parent watched", [&] { parent.Watch(); }, false},
      {"parent moves", [&] { parent.SetLocalPosition({0, 2, 4}); }, true},
      {"grand turns, carrying parent", [&] { grand.SetLocalEulerAngles({0, 60, 0}); }, true},
      {"child moves below it", [&] { child.SetLocalPosition({1, 1, 1}); }, false},
      {"other moves", [&] { other.Translate({0, 0, 3}); }, false},
      {"parent moves under other", [&] { parent.SetParent(&other); }, true},
      {"grand moves, parent no longer with it", [&] { grand.SetLocalPosition({0, 9, 0}); }, false},
      {"other moves, carrying parent", [&] { other.SetLocalScale({2, 1, 1}); }, true},
      {"child watched as well, parent no longer", [&] { child.Watch(); parent.Unwatch(); }, false},
      {"child goes under grand, keeping local values", [&] { child.SetParent(&grand, false); }, true},
      {"parent moves, child no longer with it", [&] { parent.Rotate({0, 10, 0}); }, false},
      {"grand moves, carrying child", [&] { grand.SetPosition({1, 1, 1}); }, true},
      {"child unwatched", [&] { child.Unwatch(); }, false},
      {"grand moves, nothing watched", [&] { grand.SetPosition({2, 2, 2}); }, false},
      {"child moves, nothing watched", [&] { child.SetPosition({2, 2, 2}); }, false},
  };
  for (const Case& c : cases) {
    // The counter belongs to the class and not to one transform, so only its change across a
    // single step says anything.
    const uint64_t before = Transform::WatchedMoves();
    c.change();
    EXPECT_EQ(Transform::WatchedMoves() != before, c.counted) << c.label;
  }
}

TEST_F(TransformTest, WorldSettersLandWhereAsked) {
  child.SetPosition({3, -2, 8});
  // A world position has to be stored as a local one under turned and scaled parents and composed
  // again on reading, so it comes back with a small rounding error.
  EXPECT_LT(Distance(child.Position(), {3, -2, 8}), 1e-4f);
  // The uneven scale matters: under a uniform one, an inverse that undid scale and rotation in the
  // wrong order would still pass.
  parent.SetLocalScale({1, 0.5f, 2});
  EXPECT_LT(Distance(child.InverseTransformPoint(child.TransformPoint({1, 2, 3})), {1, 2, 3}), 1e-4f);
  // Grand and parent both have rotations of their own, so the local rotation must differ from the
  // one asked for if the world rotation is to match it.
  child.SetRotation(Quat::Euler(0, 120, 0));
  EXPECT_LT(engine::Angle(child.Rotation(), Quat::Euler(0, 120, 0)), 0.01f);
}

}  // namespace

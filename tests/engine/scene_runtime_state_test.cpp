// State that belongs to a runtime: its random generator and the process-wide
// values owners ask every runtime to clear.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "engine/scene/runtime.h"

namespace {

int leftOver = 0;
// The initializer registers the reset during static initialization, before a test makes its
// runtime. The variable exists only to make that call happen, hence maybe_unused.
[[maybe_unused]] const bool kLeftOverReset = engine::Runtime::ResetWithEachRuntime([] { leftOver = 0; });

// Drawing advances the generator, so a second call on the same one continues the sequence. Eight
// values make a match by chance very unlikely.
std::vector<int> Draws(engine::Random& random) {
  std::vector<int> out;
  for (int i = 0; i < 8; ++i) out.push_back(random.Range(0, 1000));
  return out;
}

TEST(RuntimeState, RegisteredStateIsClearedWhenARuntimeIsMadeAndWhenItEnds) {
  leftOver = 5;
  {
    engine::Runtime runtime;
    EXPECT_EQ(leftOver, 0) << "a new runtime sees nothing an earlier one left";
    leftOver = 7;
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(leftOver, 7) << "kept while the runtime lives";
  }
  EXPECT_EQ(leftOver, 0) << "gone with the runtime";
}

TEST(RuntimeState, EachRuntimeHasItsOwnGeneratorFromTheSameSeed) {
  std::vector<int> first;
  {
    engine::Runtime runtime;
    first = Draws(runtime.GetRandom());
    runtime.GetRandom().Seed(1234);
    engine::Random seeded(1234);
    // Seeding restarts the sequence: the eight draws made before it leave no trace.
    EXPECT_EQ(Draws(runtime.GetRandom()), Draws(seeded));
  }
  engine::Runtime second;
  EXPECT_EQ(Draws(second.GetRandom()), first) << "what the first runtime drew or seeded does not carry over";
  engine::Random fresh;
  // A generator made without a seed starts where a new runtime's own does.
  EXPECT_EQ(first, Draws(fresh));
}

}  // namespace

// The physics shortcuts against the plain path: seeded races raced both ways give the
// same telemetry and the same bodies to the bit; and one seeded race's telemetry is
// pinned, so a change that moves race results has to say so.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "content/play/race_runner.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/runtime.h"
#include "body_bits.h"
#include "runtime_fixture.h"
#include "tests/content/race_compare.h"

namespace {

using testing_support::Fnv;
using testing_support::kFnvStart;

// Every Bullet body's pose and motion after every physics step, hashed to the bit:
// the telemetry rounds, this does not.
class BodyWatch : public engine::RuntimeService {
 public:
  engine::PhysicsWorld* world = nullptr;
  uint64_t hash = kFnvStart;
  long steps = 0;

  void OnPhysicsStep(float) override {
    hash = testing_support::BodyBits(*world, hash);
    ++steps;
  }
};

// The first line where two telemetry texts part, both ways, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(ia, la)), moreB = static_cast<bool>(std::getline(ib, lb));
    if (!moreA && !moreB) return "none";
    if (la != lb || moreA != moreB)
      return "line " + std::to_string(line) + ":\n  with shortcuts: " + la + "\n  plain path:     " + lb;
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr int kShortcuts = 6;
constexpr const char* kShortcutNames[kShortcuts] = {
    "kept broadphase leaves", "pair shortcuts", "kept statics for the wheel rays", "ray regions", "statics watch",
    "transform versions"};
std::array<long, kShortcuts> Uses(const engine::PhysicsWorld::ShortcutUses& u) {
  return {u.keptLeaves, u.pairsClear, u.keptStatics, u.regionCasts, u.staticsAsleep, u.posesKept};
}

struct SeededRace {
  const char* what;
  content::RaceKind kind;
  int level;
  int aiCars;
  uint64_t seed;
};

struct Raced {
  engine::PhysicsWorld::ShortcutUses uses;
  std::string telemetry;
  uint64_t bodies = 0;
  long steps = 0;
  content::RaceResult result;
};

class PhysicsReference : public ::testing::Test {
 protected:
  engine::Log::Capture log;
  testing_support::TempDir dir;

  Raced Drive(const SeededRace& race, bool shortcuts) {
    Raced run;
    BodyWatch* watch = nullptr;
    auto prepare = [&](engine::Runtime& runtime) {
      auto& world = runtime.Service<engine::PhysicsWorld>();
      world.SetShortcuts(shortcuts);
      watch = &runtime.Service<BodyWatch>();  // after the world: it sees each step's end
      watch->world = &world;
    };
    const std::string csv = dir.File(std::string(shortcuts ? "on" : "off") + ".csv");
    const std::string store = dir.File(std::string(shortcuts ? "on" : "off") + ".db");
    std::remove(store.c_str());
    std::ostringstream progress;
    std::string error;
    auto keep = [&] {
      run.uses = watch->world->Uses();
      run.bodies = watch->hash;
      run.steps = watch->steps;
    };
    content::RaceOptions options;
    options.kind = race.kind;
    options.laps = 1;
    options.seed = race.seed;
    options.storePath = store;
    options.telemetry = csv;
    options.progressEvery = 0.0f;
    options.lap.level = race.level;
    options.lap.aiCars = race.aiCars;
    options.onPrepared = prepare;
    options.afterRace = [&](engine::Runtime&, const content::RaceResult&) { keep(); };
    auto result = content::RunRace(options, progress, error);
    EXPECT_TRUE(result) << error;
    if (result) run.result = *result;
    run.telemetry = ReadFile(csv);
    return run;
  }
};

TEST_F(PhysicsReference, ShortcutsMatchTheReference) {
  const SeededRace races[] = {
      {"a lap race, 4 cars", content::RaceKind::Lap, 0, 3, 2},
      {"a lap race, 16 cars", content::RaceKind::Lap, 0, 15, 3},
      {"the own race", content::RaceKind::OwnRace, 0, 0, 1},
  };
  long answered[kShortcuts] = {};
  for (const SeededRace& race : races) {
    SCOPED_TRACE(race.what);
    const Raced fast = Drive(race, true);
    const Raced plain = Drive(race, false);
    ASSERT_GT(fast.steps, 1000) << "the race ran";
    for (int k = 0; k < kShortcuts; ++k) {
      EXPECT_EQ(Uses(plain.uses)[k], 0) << kShortcutNames[k] << " answered with shortcuts off";
      answered[k] += Uses(fast.uses)[k];
    }
    EXPECT_EQ(fast.steps, plain.steps);
    EXPECT_EQ(fast.bodies, plain.bodies) << "a body's pose or motion differs to the bit";
    ASSERT_FALSE(fast.telemetry.empty());
    EXPECT_TRUE(fast.telemetry == plain.telemetry)
        << "the telemetry differs first at " << FirstDifference(fast.telemetry, plain.telemetry);
    testing_support::ExpectSameRace(fast.result, plain.result);
  }
  // The races reach every shortcut, so the comparison covers them all.
  for (int k = 0; k < kShortcuts; ++k) EXPECT_GT(answered[k], 0) << kShortcutNames[k] << " never answered";
}

// One seeded race's telemetry, to the byte. A change that moves race results fails
// here: if the move is meant, put the new hash below and say in the commit message
// that (and why) seeded race results change.
TEST_F(PhysicsReference, SeededRaceTelemetryIsPinned) {
  constexpr uint64_t kPinned = 0x9b68ae6f80061c2eull;
  const Raced run = Drive({"a lap race, 4 cars", content::RaceKind::Lap, 0, 3, 2}, true);
  ASSERT_FALSE(run.telemetry.empty());
  const uint64_t hash = Fnv(kFnvStart, run.telemetry.data(), run.telemetry.size());
  char shown[32];
  std::snprintf(shown, sizeof shown, "0x%016llx", static_cast<unsigned long long>(hash));
  EXPECT_EQ(hash, kPinned) << "Seeded race results moved (telemetry hash " << shown
                           << "). If your change means to move them, set kPinned in " << __FILE__ << " to "
                           << shown << " and say in the commit message that and why race results change.";
}

}  // namespace

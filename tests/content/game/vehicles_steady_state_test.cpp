// The own car model, its AI driver and the player's input allocate nothing per
// step once running. Counts every allocation of this test binary.
#include <gtest/gtest.h>

#include "game/vehicles/ai_control.h"
#include "own_car_fixture.h"
#include "tools/alloc_counter/alloc_counter.h"

namespace {

// Keeps the AI's aim point 20 m up the road (+z) from its car.
class AheadTarget : public engine::Component {
 public:
  engine::Handle<engine::Transform> car, target;
  void OnFrame() override { target->SetPosition(car->Position() + engine::Vec3{0, 0, 20}); }
};

class OwnCarSteadyStateTest : public own_car_test::OwnCarTest {};

TEST_F(OwnCarSteadyStateTest, DrivingAllocatesNothingPerFrame) {
  engine::Transform& target = Create("Target").GetTransform();
  game::CarEngine& ai = MakeCar({}, content::OwnCarDriver::Ai, {0, 0.02f, 0}, &target, "AI");
  ai.GetSceneObject().GetComponent<game::AiControl>()->_start = true;
  ai.interiorActive = 1;  // the cockpit instruments run too
  auto& mover = Create("Mover").AddComponent<AheadTarget>();
  mover.car = ai.GetTransform();
  mover.target = target;
  game::CarEngine& player = MakeCar({}, content::OwnCarDriver::Player, {20, 0.02f, 0}, nullptr, "Player");
  input().SetAxis("Vertical", 1.0f);
  input().SetAxis("Horizontal", 0.2f);
  Seconds(8.0f);  // through first gear, which the tyres hold to a traction-controlled pull

  long before = alloc_counter::Count();
  Seconds(2.0f);
  EXPECT_EQ(alloc_counter::Count() - before, 0);
  before = alloc_counter::Count();
  Create("Probe");  // the counter does see allocations
  EXPECT_GT(alloc_counter::Count() - before, 0);
  EXPECT_GT(ai.GetCurrentGear(), 0);
  EXPECT_GT(player.CurrentSpeed(), 20.0f);
}

}  // namespace

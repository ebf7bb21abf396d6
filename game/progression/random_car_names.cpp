#include "game/progression/random_car_names.h"

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

engine::Handle<RandomCarNames> RandomCarNames::instance;

namespace {
// Each runtime starts with no name list.
[[maybe_unused]] const bool kResetWithRuntime = engine::Runtime::ResetWithEachRuntime([] {
  RandomCarNames::instance.Reset();
});
}  // namespace

void RandomCarNames::OnCreate() { instance = this; }

void RandomCarNames::GetRandomName(engine::SceneObject& car) {
  // No list, or more AI cars than names: the car keeps its own name.
  if (!instance || instance->names.empty()) return;
  auto& names = instance->names;
  const int i = engine::Runtime::Current().GetRandom().Range(0, static_cast<int>(names.size()));
  auto it = names.begin() + i;
  car.SetName(std::move(*it));
  names.erase(it);
}

}  // namespace game

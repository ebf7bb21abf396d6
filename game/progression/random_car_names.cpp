#include "game/progression/random_car_names.h"

#include <algorithm>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

engine::Handle<RandomCarNames> RandomCarNames::instance;

namespace {
// Each runtime starts with no name list.
[[maybe_unused]] const bool kCarNamesReset = engine::Runtime::ResetWithEachRuntime([] {
  RandomCarNames::instance.Reset();
});
}  // namespace

void RandomCarNames::OnCreate() { instance = this; }

void RandomCarNames::GetRandomName(engine::SceneObject& car) {
  if (!instance) return;
  auto& names = instance->names;
  auto& given = instance->given_;
  if (names.empty()) {
    // More AI cars than names: the car keeps its own, with a number when that is taken
    // (results and standings tell cars apart by name), and draws nothing.
    std::string name = car.Name();
    for (int n = 2; std::find(given.begin(), given.end(), name) != given.end(); ++n)
      name = car.Name() + " " + std::to_string(n);
    car.SetName(name);
    given.push_back(std::move(name));
    return;
  }
  const int i = engine::Runtime::Current().GetRandom().Range(0, static_cast<int>(names.size()));
  auto it = names.begin() + i;
  given.push_back(*it);
  car.SetName(std::move(*it));
  names.erase(it);
}

}  // namespace game

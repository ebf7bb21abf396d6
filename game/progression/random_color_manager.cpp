#include "game/progression/random_color_manager.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/progression/color_shop.h"

namespace game {

engine::Handle<RandomColorManager> RandomColorManager::instance;

namespace {
// Each runtime starts with no colour list.
[[maybe_unused]] const bool kColorManagerReset = engine::Runtime::ResetWithEachRuntime([] {
  RandomColorManager::instance.Reset();
});
}  // namespace

namespace {
engine::Color AnyColor() {
  auto& rnd = engine::Runtime::Current().GetRandom();
  // Drawn red, green, blue in that order (argument order is unspecified).
  const float r = rnd.Range(0.1f, 1.0f);
  const float g = rnd.Range(0.1f, 1.0f);
  const float b = rnd.Range(0.1f, 1.0f);
  return {r, g, b, 1.0f};
}
}  // namespace

void RandomColorManager::OnCreate() {
  engine::Runtime& rt = GetRuntime();
  if (instance) {
    rt.Destroy(GetSceneObject());
    return;
  }
  instance = this;
  // The manager may be made before the shop; either way the shop's colours fill the list.
  if (auto* shop = rt.FindObjectOfType<ColorShop>()) shop->UpdateRandomColors();
  rt.KeepAcrossLoads(GetSceneObject());
}

engine::Color RandomColorManager::getRandomColor() {
  if (!instance) {
    engine::Log::Error("no random color instance");
    return AnyColor();
  }
  const auto& list = instance->colors;
  // An empty list is a data fault; a random colour beats an out-of-range read.
  if (list.empty()) return AnyColor();
  return list[static_cast<size_t>(engine::Runtime::Current().GetRandom().Range(0, static_cast<int>(list.size())))];
}

}  // namespace game

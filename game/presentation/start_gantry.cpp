#include "game/presentation/start_gantry.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "engine/scene/runtime.h"
#include "game/race/laps_manager.h"
#include "vehicle_kit/car_registry.h"

namespace game {

float StartGantry::GoTime() const {
  const int count = static_cast<int>(lamps.size());
  return leadIn + lampInterval * static_cast<float>(std::max(0, count - 1)) + holdAllLit;
}

void StartGantry::OnCreate() {
  // Held from the build on, so no car rolls in the steps before this one's first.
  gate_ = &GetRuntime().Service<vehicle_kit::StartGate>();
  gate_->held = true;
  Show(0);
}

void StartGantry::OnDestroy() {
  if (gate_ && !released_) gate_->held = false;
}

void StartGantry::OnPhysicsStep() {
  if (released_) return;
  ++steps_;
  const float fixedStep = GetRuntime().GetTime().fixedDeltaTime;
  // Whole steps, so the go falls on the same step whatever the step's rounding.
  const auto stepOf = [fixedStep](float seconds) { return static_cast<int>(std::lround(seconds / fixedStep)); };
  const int goStep = stepOf(GoTime());
  // The clock already counts toward the go, so what is timed before it reads negative.
  if (steps_ == 1)
    if (LapsManager* manager = LapsManager::instance.Get())
      manager->startTime = GetRuntime().GetTime().time + fixedStep * static_cast<float>(goStep - 1);
  if (steps_ >= goStep) {
    Release();
    return;
  }
  int lit = 0;
  const int count = static_cast<int>(lamps.size());
  while (lit < count && steps_ >= stepOf(leadIn + lampInterval * static_cast<float>(lit))) ++lit;
  Show(lit);
}

void StartGantry::Show(int lit) {
  if (lit == lit_) return;
  lit_ = lit;
  for (size_t k = 0; k < lamps.size(); ++k)
    if (engine::MeshRenderer* r = lamps[k].Get()) r->material = static_cast<int>(k) < lit ? lampOn : lampOff;
}

void StartGantry::Release() {
  Show(0);
  released_ = true;
  gate_->held = false;
  // The race clock runs from the go, not from the scene's first frame.
  if (LapsManager* manager = LapsManager::instance.Get()) manager->startTime = GetRuntime().GetTime().time;
}

}  // namespace game

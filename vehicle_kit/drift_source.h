#pragma once
#include "engine/scene/component.h"

namespace vehicle_kit {

// Slip angle (radians) of a rear wheel from which a car slides as the drift scorer counts it.
inline constexpr float kDriftSlip = 0.25f;

// What a car controller reports drifts to. The game's drift scorer implements it.
class DriftScorer : public engine::Component {
 public:
  // Called every physics step while the car slides / does not slide.
  virtual void StartDrfit() = 0;
  virtual void StopDrift() = 0;
  // Called every frame: sliding right now, and the car's speed in km/h.
  virtual void ReportSliding(bool slidingNow, float speedKmh) = 0;
};

// Marks a car whose wall hits wipe the current drift; a car reports drifts only when it carries one.
class DriftWallSensor : public engine::Component {};

// Marks a camera rig whose mode may never change.
class CameraChangeBlocker : public engine::Component {};

}  // namespace vehicle_kit

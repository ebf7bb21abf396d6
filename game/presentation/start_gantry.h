#pragma once
#include <memory>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace vehicle_kit {
class StartGate;
}

namespace game {

// The lap race's start: the gantry's lamps light one by one, then all go out
// together and the race is on. Until then every car is held on the grid; the race
// clock starts at the go. Counted in physics steps, so the same seed gives the
// same start at any frame rate.
class StartGantry : public engine::Component {
 public:
  std::vector<engine::Handle<engine::MeshRenderer>> lamps;  // in lighting order
  std::shared_ptr<engine::Material> lampOn, lampOff;
  float leadIn = 0.3f;        // seconds before the first lamp
  float lampInterval = 0.5f;  // seconds between two lamps
  float holdAllLit = 0.5f;    // seconds all lamps stay lit before they go out

  // Lamps lit now (0..lamps.size()); 0 again after the go.
  int Lit() const { return lit_; }
  bool Released() const { return released_; }
  // Seconds after the first physics step at which the lamps go out.
  float GoTime() const;

  void OnCreate() override;
  void OnDestroy() override;
  void OnPhysicsStep() override;

 private:
  void Show(int lit);
  void Release();

  vehicle_kit::StartGate* gate_ = nullptr;
  int steps_ = 0;
  int lit_ = -1;
  bool released_ = false;
};

}  // namespace game

#pragma once
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/resources.h"
#include "vehicle_kit/car_controller.h"

namespace game {

// Turns the character chosen in the store into the player's car: loads the car
// template of that name, places it here and hands it to the vehicle package.
class PlayerSpawnPoint : public engine::Component {
 public:
  void OnCreate() override;
  void OnFirstFrame() override;

  void loadPlayer();
  // The template named by "r_Chatacter_Selected", or nullptr (with an error line).
  const engine::Template* GetPlayer();

  const vehicle_kit::CarController* Player() const { return player.Get(); }

  // The car driven when the stored character has no car template (a character
  // removed from the game, a damaged store): the race stays playable. Set by the
  // scene to the first character; empty = no player car, as before.
  std::string fallbackPlayer;

 private:
  engine::Handle<vehicle_kit::CarController> player;
};

}  // namespace game

#pragma once

namespace game {

// Scoring modes of the drift scorer; the values are stored in scene data.
enum class DriftMode {
  Normal = 0,
  Power = 1,       // adds the damage gauge
  Delay = 2,       // adds the start-delay gauge
  DelayPower = 3,  // both
};

}  // namespace game

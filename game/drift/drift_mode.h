#pragma once
#include <optional>
#include <string_view>

namespace game {

// Scoring modes of the drift scorer; the values are stored in scene data.
enum class DriftMode {
  Normal = 0,
  Power = 1,       // adds the damage gauge
  Delay = 2,       // adds the start-delay gauge
  DelayPower = 3,  // both
};

// By the names level files use: "Normal", "Power", "Delay", "DelayPower"; empty for any other.
constexpr std::optional<DriftMode> DriftModeNamed(std::string_view name) {
  if (name == "Normal") return DriftMode::Normal;
  if (name == "Power") return DriftMode::Power;
  if (name == "Delay") return DriftMode::Delay;
  if (name == "DelayPower") return DriftMode::DelayPower;
  return std::nullopt;
}

}  // namespace game

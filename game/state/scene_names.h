#pragma once
// Scene-list names the game loads or compares by name.
namespace game::scenes {

inline constexpr const char* kMenu = "_Menu";
inline constexpr const char* kRaceTrack = "Drift_RaceTrack";
inline constexpr const char* kCharacterSelection = "02_CharacterSelection";

}  // namespace game::scenes

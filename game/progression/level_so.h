#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/sprite.h"

namespace game {

// One track of the game: a data asset of the resource folder "levels", one JSON
// file per level. Its index in the catalogue is its identity across scenes
// ("currentLevel" and "LastLevel" store indices).
struct LevelSO {
  std::string uniqueLevelName;  // also the suffix of "Level" + name and "BestScore" + name
  std::string sceneName;
  std::string pathLength;       // display text, shown as it stands
  int cost = 0;
  // Sprites are named in the file and taken from the resources' textures by that name
  // (a name the resources lack stays a named sprite without pixels). Null when none is named.
  std::shared_ptr<engine::Sprite> largerImage;
  std::shared_ptr<engine::Sprite> smallerImage;
  int defLapsCount = 2;  // kMinLaps..kMaxLaps
  int FirstXP_Prize = 1000;
  int SecondXP_Prize = 650;
  int ThirdXP_Prize = 300;

  static constexpr const char* kFolder = "levels";
  // The lap counts a race may have: every lap count read or asked for is checked here.
  static constexpr int kMinLaps = 1;
  static constexpr int kMaxLaps = 6;
  static constexpr bool LapsInRange(int laps) { return laps >= kMinLaps && laps <= kMaxLaps; }
  // False, with "laps must be 1 to 6" in `error`, for a count out of range.
  static bool CheckLaps(int laps, std::string& error);
  // Largest price or prize a level file may name.
  static constexpr int kMaxXP = 1000000;

  // Reads one level file. Never fails: a missing or bad field is logged with the
  // file and field name and keeps its default; text that is no JSON object at
  // all is logged and gives an all-default level.
  static LevelSO FromJson(std::string_view fileName, std::string_view text);

  // The whole catalogue in the resource loader's order (by file name), so every
  // screen that loads it sees the same indices. Every file is an entry, even an
  // unreadable one, so that the indices of the files after it do not shift.
  static std::vector<std::shared_ptr<const LevelSO>> LoadCatalogue();
};

}  // namespace game

#include "game/progression/level_so.h"

#include <cstdint>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/data_fields.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace game {

namespace {

using Json = nlohmann::json;

// An empty name is a slip in the file: no picture, and said so.
void ReadSprite(const engine::DataFields& r, const Json& doc, const char* field, std::shared_ptr<engine::Sprite>& out) {
  std::string name;
  if (!r.String(doc, field, name, /*required=*/true)) return;
  if (name.empty()) return r.Bad(field, "is an empty sprite name");
  out = std::make_shared<engine::Sprite>();
  out->name = std::move(name);
}

// A picture named in a level file becomes the resources' sprite of that name.
void ResolveSprite(engine::Resources& resources, const std::string& fileName, std::shared_ptr<engine::Sprite>& sprite) {
  if (!sprite || sprite->texture) return;
  if (!resources.HasTexture(sprite->name)) {
    engine::DataFields("Level file", fileName).Say(": there is no picture named " + sprite->name);
    return;
  }
  sprite = resources.LoadSprite(sprite->name);
}

}  // namespace

bool LevelSO::CheckLaps(int laps, std::string& error) {
  if (LapsInRange(laps)) return true;
  error = "laps must be " + std::to_string(kMinLaps) + " to " + std::to_string(kMaxLaps);
  return false;
}

LevelSO LevelSO::FromJson(std::string_view fileName, std::string_view text) {
  LevelSO level;
  const engine::DataFields r("Level file", std::string(fileName));
  const std::optional<Json> parsed = r.Parse(text, "using an all-default level");
  if (!parsed) return level;
  const Json& doc = *parsed;
  constexpr bool kRequired = true;
  r.String(doc, "uniqueLevelName", level.uniqueLevelName, kRequired);
  r.String(doc, "sceneName", level.sceneName, kRequired);
  r.String(doc, "pathLength", level.pathLength, kRequired);
  // A negative price or prize would pay the player for buying or lose XP on
  // winning; an absurd one would only ever be a typo.
  r.Int(doc, "cost", level.cost, 0, kMaxXP, kRequired);
  ReadSprite(r, doc, "largerImage", level.largerImage);
  ReadSprite(r, doc, "smallerImage", level.smallerImage);
  r.Int(doc, "defLapsCount", level.defLapsCount, kMinLaps, kMaxLaps, kRequired);
  r.Int(doc, "FirstXP_Prize", level.FirstXP_Prize, 0, kMaxXP, kRequired);
  r.Int(doc, "SecondXP_Prize", level.SecondXP_Prize, 0, kMaxXP, kRequired);
  r.Int(doc, "ThirdXP_Prize", level.ThirdXP_Prize, 0, kMaxXP, kRequired);
  return level;
}

std::vector<std::shared_ptr<const LevelSO>> LevelSO::LoadCatalogue() {
  std::vector<std::shared_ptr<const LevelSO>> catalogue;
  std::set<std::string, std::less<>> names;
  engine::Resources& resources = engine::Runtime::Current().GetResources();
  for (const engine::TextAsset& asset : resources.LoadAll(kFolder)) {
    std::string fileName = std::string(kFolder) + "/" + asset.name;
    LevelSO read = FromJson(fileName, asset.text);
    ResolveSprite(resources, fileName, read.largerImage);
    ResolveSprite(resources, fileName, read.smallerImage);
    auto level = std::make_shared<const LevelSO>(std::move(read));
    // Two levels with one name would share their bought and best-score keys.
    if (!level->uniqueLevelName.empty() && !names.insert(level->uniqueLevelName).second)
      engine::DataFields("Level file", fileName)
          .Say(": uniqueLevelName " + level->uniqueLevelName + " is used by an earlier level too");
    catalogue.push_back(std::move(level));
  }
  return catalogue;
}

}  // namespace game

#include "game/progression/level_so.h"

#include <cstdint>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace game {

namespace {

using Json = nlohmann::json;

class FieldReader {
 public:
  FieldReader(std::string_view fileName, const Json& object) : file_(fileName), object_(object) {}

  void String(const char* field, std::string& out) const {
    const Json* v = Find(field);
    if (!v) return;
    if (!v->is_string()) return Bad(field, "is not a string");
    out = v->get<std::string>();
  }

  // An empty name is a slip in the file: no picture, and said so.
  void Sprite(const char* field, std::shared_ptr<engine::Sprite>& out) const {
    std::string name;
    const Json* v = Find(field);
    if (!v) return;
    if (!v->is_string()) return Bad(field, "is not a sprite name");
    name = v->get<std::string>();
    if (name.empty()) return Bad(field, "is an empty sprite name");
    out = std::make_shared<engine::Sprite>();
    out->name = std::move(name);
  }

  void Int(const char* field, int& out, int lo, int hi) const {
    const Json* v = Find(field);
    if (!v) return;
    if (!v->is_number_integer()) return Bad(field, "is not a whole number");
    // Unsigned values above int64 would wrap in get<int64_t>.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
      return Bad(field, "is out of range");
    std::int64_t n = v->get<std::int64_t>();
    if (n < lo || n > hi) return Bad(field, "is out of range");
    out = static_cast<int>(n);
  }

 private:
  const Json* Find(const char* field) const {
    auto it = object_.find(field);
    if (it == object_.end()) {
      engine::Log::Error("Level file " + file_ + ": field " + field + " is missing, using its default");
      return nullptr;
    }
    return &*it;
  }
  void Bad(const char* field, const char* why) const {
    engine::Log::Error("Level file " + file_ + ": field " + field + " " + why + ", using its default");
  }

  std::string file_;
  const Json& object_;
};

// A picture named in a level file becomes the resources' sprite of that name.
void ResolveSprite(engine::Resources& resources, const std::string& fileName, std::shared_ptr<engine::Sprite>& sprite) {
  if (!sprite || sprite->texture) return;
  if (!resources.HasTexture(sprite->name)) {
    engine::Log::Error("Level file " + fileName + ": there is no picture named " + sprite->name);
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
  Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::Log::Error("Level file " + std::string(fileName) + " is not a JSON object, using an all-default level");
    return level;
  }
  FieldReader r(fileName, doc);
  r.String("uniqueLevelName", level.uniqueLevelName);
  r.String("sceneName", level.sceneName);
  r.String("pathLength", level.pathLength);
  // A negative price or prize would pay the player for buying or lose XP on
  // winning; an absurd one would only ever be a typo.
  r.Int("cost", level.cost, 0, kMaxXP);
  r.Sprite("largerImage", level.largerImage);
  r.Sprite("smallerImage", level.smallerImage);
  r.Int("defLapsCount", level.defLapsCount, kMinLaps, kMaxLaps);
  r.Int("FirstXP_Prize", level.FirstXP_Prize, 0, kMaxXP);
  r.Int("SecondXP_Prize", level.SecondXP_Prize, 0, kMaxXP);
  r.Int("ThirdXP_Prize", level.ThirdXP_Prize, 0, kMaxXP);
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
      engine::Log::Error("Level file " + fileName + ": uniqueLevelName " + level->uniqueLevelName +
                         " is used by an earlier level too");
    catalogue.push_back(std::move(level));
  }
  return catalogue;
}

}  // namespace game

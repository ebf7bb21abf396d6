#include "content/scenes/character_roster.h"

#include <nlohmann/json.hpp>

#include "content/scenes/race_scene.h"
#include "engine/core/log.h"
#include "engine/scene/resources.h"

namespace content {

namespace {

using Json = nlohmann::json;
constexpr const char* kFolder = "characters";
constexpr const char* kFile = "roster";

void Bad(const std::string& what) { engine::Log::Error("Character roster: " + what + ", using its default"); }

int Int(const Json& o, const char* field, int fallback) {
  auto it = o.find(field);
  if (it == o.end() || !it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000) {
    Bad(std::string("field ") + field + " is missing or not a price");
    return fallback;
  }
  return it->get<int>();
}

engine::Color ColorOf(const Json& o, const char* field, engine::Color fallback) {
  auto it = o.find(field);
  if (it == o.end() || !it->is_array() || it->size() != 3) {
    Bad(std::string("field ") + field + " is not a colour of three numbers");
    return fallback;
  }
  float c[3];
  for (int i = 0; i < 3; ++i) {
    if (!(*it)[i].is_number()) {
      Bad(std::string("field ") + field + " is not a colour of three numbers");
      return fallback;
    }
    c[i] = engine::Clamp01((*it)[i].get<float>());
  }
  return {c[0], c[1], c[2], 1.0f};
}

std::string Name(const Json& o) {
  auto it = o.find("name");
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<CostumePartSetup> Parts(const Json& doc, const char* slot) {
  std::vector<CostumePartSetup> parts;
  auto it = doc.find(slot);
  if (it != doc.end() && it->is_array())
    for (const Json& p : *it) {
      std::string name = p.is_object() ? Name(p) : std::string();
      if (name.empty()) {
        Bad(std::string("a ") + slot + " part without a name is left out");
        continue;
      }
      parts.push_back({std::move(name), ColorOf(p, "color", engine::Color::White())});
    }
  // Every slot needs a first part, which is free.
  if (parts.empty()) {
    Bad(std::string("slot ") + slot + " has no parts");
    parts.push_back({std::string("Plain ") + slot, engine::Color(0.8f, 0.8f, 0.8f, 1.0f)});
  }
  return parts;
}

}  // namespace

CharacterRoster ParseCharacterRoster(const std::string& text) {
  CharacterRoster roster;
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    Bad("the file is not a JSON object");
    doc = Json::object();
  }
  roster.characterPrice = Int(doc, "characterPrice", 0);
  auto list = doc.find("characters");
  if (list != doc.end() && list->is_array())
    for (const Json& c : *list) {
      CharacterSetup desc;
      desc.name = c.is_object() ? Name(c) : std::string();
      if (desc.name.empty()) {
        Bad("a character without a name is left out");
        continue;
      }
      desc.skin = ColorOf(c, "skin", desc.skin);
      desc.headPrice = Int(c, "headPrice", 0);
      desc.bodyPrice = Int(c, "bodyPrice", 0);
      desc.legsPrice = Int(c, "legsPrice", 0);
      roster.characters.push_back(std::move(desc));
    }
  if (roster.characters.empty()) {
    Bad("no characters");
    for (const std::string& name : CharacterNames()) roster.characters.push_back({name, {0.9f, 0.75f, 0.6f, 1.0f}, 0, 0, 0});
  }
  roster.head = Parts(doc, "head");
  roster.body = Parts(doc, "body");
  roster.legs = Parts(doc, "legs");
  return roster;
}

CharacterRoster LoadCharacterRoster(const engine::Resources& resources) {
  for (const auto& asset : resources.LoadAll(kFolder))
    if (asset.name == kFile) return ParseCharacterRoster(asset.text);
  engine::Log::Error(std::string("Character roster: no file ") + kFolder + "/" + kFile + ".json");
  return ParseCharacterRoster("{}");
}

}  // namespace content

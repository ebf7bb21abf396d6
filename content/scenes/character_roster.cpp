#include "content/scenes/character_roster.h"

#include <nlohmann/json.hpp>

#include "content/scenes/race_scene.h"
#include "engine/core/data_fields.h"
#include "engine/core/log.h"
#include "engine/scene/resources.h"

namespace content {

namespace {

using Json = nlohmann::json;
constexpr const char* kRosterFolder = "characters";
constexpr const char* kFile = "roster";

constexpr std::size_t kMaxEntries = 256;  // characters or parts of one slot
constexpr int kMaxPrice = 1000000;

const engine::DataFields& Roster() {
  static const engine::DataFields fields("Character roster", std::string(kRosterFolder) + "/" + kFile + ".json");
  return fields;
}

// The result stays 0 unless Int stores a value read from the field.
int Price(const Json& o, const std::string& field) {
  int price = 0;
  Roster().Int(o, field, price, 0, kMaxPrice, /*required=*/true);
  return price;
}

// Three numbers, each clamped to 0..1.
engine::Color ColorOf(const Json& o, const std::string& field, engine::Color fallback) {
  const Json* rgb = Roster().List(o, field, 3, 3, /*required=*/true);
  if (!rgb) return fallback;
  float c[3];
  // One unreadable number rejects the whole colour, so a fallback is never mixed with file values.
  // The limits here are wide because the clamp below does the real work: 1.5 becomes 1 and -0.2
  // becomes 0.
  for (int i = 0; i < 3; ++i)
    if (!Roster().NumberValue((*rgb)[static_cast<size_t>(i)], field, c[i], -1e6f, 1e6f)) return fallback;
  return {engine::Clamp01(c[0]), engine::Clamp01(c[1]), engine::Clamp01(c[2]), 1.0f};
}

// An entry that is not an object gives an empty name. Both callers skip those entries, so the
// colour and price reads that follow work on objects only.
std::string Name(const Json& o, const std::string& where) {
  std::string name;
  if (o.is_object()) Roster().String(o, where + "name", name);
  return name;
}

std::vector<CostumePartSetup> Parts(const Json& doc, const char* slot) {
  std::vector<CostumePartSetup> parts;
  if (const Json* list = Roster().List(doc, slot, 0, kMaxEntries))
    for (size_t i = 0; i < list->size(); ++i) {
      // The prefix names the entry in field paths, such as "head[2].color" for the third head
      // part.
      const std::string where = std::string(slot) + "[" + std::to_string(i) + "].";
      std::string name = Name((*list)[i], where);
      if (name.empty()) {
        Roster().Say(std::string(": a ") + slot + " part without a name is left out");
        continue;
      }
      parts.push_back({std::move(name), ColorOf((*list)[i], where + "color", engine::Color::White())});
    }
  // Every slot needs a first part, which is free.
  if (parts.empty()) {
    Roster().Say(std::string(": slot ") + slot + " has no parts, using a plain one");
    parts.push_back({std::string("Plain ") + slot, engine::Color(0.8f, 0.8f, 0.8f, 1.0f)});
  }
  return parts;
}

}  // namespace

CharacterRoster ParseCharacterRoster(const std::string& text) {
  CharacterRoster roster;
  // Text that does not parse becomes an empty object, so it takes the same path as a file with no
  // fields.
  const Json doc = Roster().Parse(text, "using the built-in characters").value_or(Json::object());
  roster.characterPrice = Price(doc, "characterPrice");
  if (const Json* list = Roster().List(doc, "characters", 0, kMaxEntries))
    for (size_t i = 0; i < list->size(); ++i) {
      const Json& c = (*list)[i];
      const std::string where = "characters[" + std::to_string(i) + "].";
      CharacterSetup desc;
      desc.name = Name(c, where);
      if (desc.name.empty()) {
        Roster().Say(": a character without a name is left out");
        continue;
      }
      desc.skin = ColorOf(c, where + "skin", desc.skin);
      desc.headPrice = Price(c, where + "headPrice");
      desc.bodyPrice = Price(c, where + "bodyPrice");
      desc.legsPrice = Price(c, where + "legsPrice");
      roster.characters.push_back(std::move(desc));
    }
  // Also reached when the list had entries but none of them had a name. The built-in characters
  // get parts priced at 0.
  if (roster.characters.empty()) {
    Roster().Say(": no characters, using the built-in ones");
    for (const std::string& name : CharacterNames()) roster.characters.push_back({name, {0.9f, 0.75f, 0.6f, 1.0f}, 0, 0, 0});
  }
  roster.head = Parts(doc, "head");
  roster.body = Parts(doc, "body");
  roster.legs = Parts(doc, "legs");
  return roster;
}

CharacterRoster LoadCharacterRoster(const engine::Resources& resources) {
  for (const auto& asset : resources.LoadAll(kRosterFolder))
    if (asset.name == kFile) return ParseCharacterRoster(asset.text);
  engine::Log::Error(std::string("Character roster: no file ") + kRosterFolder + "/" + kFile + ".json");
  // An empty document runs through the same fallbacks, so callers get a usable roster without a
  // special case.
  return ParseCharacterRoster("{}");
}

}  // namespace content

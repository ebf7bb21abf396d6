#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Resources;
}

namespace content {

// The characters the store sells and the costume parts each of them can wear,
// from the data file "characters/roster.json".
struct CostumePartSetup {
  std::string name;  // the part's scene-object name, part of its purchase key
  engine::Color color;
};

struct CharacterSetup {
  std::string name;  // PlayerName, and the name of its car template and paint material
  engine::Color skin{0.9f, 0.75f, 0.6f, 1.0f};
  int headPrice = 0, bodyPrice = 0, legsPrice = 0;
};

struct CharacterRoster {
  int characterPrice = 0;
  std::vector<CharacterSetup> characters;
  std::vector<CostumePartSetup> head, body, legs;
};

// A missing or bad file (or field) is logged; the game's characters then appear
// with one free part per slot, so the store still works.
CharacterRoster LoadCharacterRoster(const engine::Resources& resources);
CharacterRoster ParseCharacterRoster(const std::string& text);

}  // namespace content

/*
 * Looks colours up by property name, with the main colour in its own field and other names in a
 * map.
 */
#include "engine/render/material.h"

namespace engine {

namespace {
constexpr std::string_view kMainColor = "_Color";
}

void Material::SetColor(std::string_view property, Color value) {
  if (property == kMainColor) {
    color = value;
    return;
  }
  // The map's std::less<> lets find take the string_view directly; a std::string is built only for
  // a new property.
  if (auto it = colors_.find(property); it != colors_.end())
    it->second = value;
  else
    colors_.emplace(std::string(property), value);
}

Color Material::GetColor(std::string_view property) const {
  if (property == kMainColor) return color;
  auto it = colors_.find(property);
  return it != colors_.end() ? it->second : Color::Clear();
}

bool Material::HasProperty(std::string_view property) const {
  return property == kMainColor || colors_.find(property) != colors_.end();
}

}  // namespace engine

#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/texture_2d.h"

namespace engine {

// Named colour properties; "_Color" is the main colour (the `color` field).
class Material {
 public:
  explicit Material(std::string name = "Default-Material") : name(std::move(name)) {}
  static std::shared_ptr<Material> Create(std::string name) { return std::make_shared<Material>(std::move(name)); }

  std::string name;
  Color color = Color::White();
  std::shared_ptr<Texture2D> mainTexture;

  void SetColor(std::string_view property, Color value);
  // Color::Clear() when the material has no such property.
  Color GetColor(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

 private:
  std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace engine

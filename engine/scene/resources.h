#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
class Material;
class Sprite;
class Texture2D;

// A named builder that makes a fresh hierarchy under the root it is given.
struct Template {
  std::string name;
  std::function<void(SceneObject& root)> build;
};

// A data file of a resource folder.
struct TextAsset {
  std::string name;  // file name without its extension
  std::string text;
};

// Templates by name and data files by folder.
class Resources {
 public:
  void AddTemplate(std::string name, std::function<void(SceneObject& root)> build);
  // nullptr when there is no template of that name.
  const Template* FindTemplate(std::string_view name) const;

  // Textures by name, made by their maker on first load and then shared. A sprite by
  // name covers the whole texture of that name. An unknown name is logged and gives
  // null, so the picture is left empty rather than wrong.
  void AddTexture(std::string name, std::function<std::shared_ptr<Texture2D>()> make);
  std::shared_ptr<Texture2D> LoadTexture(std::string_view name);
  std::shared_ptr<Sprite> LoadSprite(std::string_view name);
  bool HasTexture(std::string_view name) const;

  // Material assets by name: the first ask makes the material in `firstColor`, later
  // asks get that same one as it is now, so everything that names it (car templates,
  // the shop's showroom car) wears one paint.
  std::shared_ptr<Material> OwnMaterial(std::string_view name, Color firstColor = Color::White());

  // Folder on disk that holds the data files.
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& Root() const { return root_; }
  // Every file of a folder below the root, in file-name order. A folder name that
  // would leave the root (absolute, "..") is refused with an error line.
  std::vector<TextAsset> LoadAll(std::string_view folder) const;

 private:
  struct TextureEntry {
    std::function<std::shared_ptr<Texture2D>()> make;
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Sprite> sprite;
  };
  TextureEntry* FindTexture(std::string_view name);
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  std::map<std::string, TextureEntry, std::less<>> textures_;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
  std::filesystem::path root_;
};

}  // namespace engine

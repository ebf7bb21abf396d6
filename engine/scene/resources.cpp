/*
 * Keeps templates, textures, sprites and materials in maps by name and reads data files from
 * folders below a root. Textures start as a maker function; FindTexture runs it on demand and
 * keeps the result in the entry, from which both LoadTexture and LoadSprite serve. Materials are
 * made on first request. LoadAll caches nothing and reads the disk on each call.
 */
#include "engine/scene/resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/data_fields.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/sprite.h"

namespace engine {

// Adding under a name already in use destroys the earlier Template, so a pointer from FindTemplate
// holds only until then.
void Resources::AddTemplate(std::string name, std::function<void(SceneObject& root)> build) {
  auto t = std::make_unique<Template>();
  t->name = name;
  t->build = std::move(build);
  templates_[std::move(name)] = std::move(t);
}

const Template* Resources::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

// Replaces the whole entry, so a texture and sprite cached under that name are dropped and the new
// maker runs on the next load.
void Resources::AddTexture(std::string name, std::function<std::shared_ptr<Texture2D>()> make) {
  textures_[std::move(name)] = TextureEntry{std::move(make), nullptr, nullptr};
}

bool Resources::HasTexture(std::string_view name) const { return textures_.find(name) != textures_.end(); }

Resources::TextureEntry* Resources::FindTexture(std::string_view name) {
  auto it = textures_.find(name);
  if (it == textures_.end()) {
    Log::Error("No texture named " + std::string(name) + " in the resources");
    return nullptr;
  }
  TextureEntry& e = it->second;
  // The maker stays in the entry after a failure, so each later load tries again and logs again if
  // it still gets null. An entry returned from here has a texture, which LoadSprite relies on.
  if (!e.texture && e.make) e.texture = e.make();
  if (!e.texture) {
    Log::Error("The texture " + std::string(name) + " could not be made");
    return nullptr;
  }
  return &e;
}

std::shared_ptr<Texture2D> Resources::LoadTexture(std::string_view name) {
  TextureEntry* e = FindTexture(name);
  return e ? e->texture : nullptr;
}

std::shared_ptr<Sprite> Resources::LoadSprite(std::string_view name) {
  TextureEntry* e = FindTexture(name);
  if (!e) return nullptr;
  if (!e->sprite) {
    const auto w = static_cast<float>(e->texture->Width()), h = static_cast<float>(e->texture->Height());
    e->sprite = Sprite::Create(e->texture, Rect(0, 0, w, h), std::string(name));
  }
  return e->sprite;
}

std::shared_ptr<Material> Resources::OwnMaterial(std::string_view name, Color firstColor) {
  auto it = materials_.find(name);
  if (it == materials_.end()) {
    it = materials_.emplace(std::string(name), Material::Create(std::string(name))).first;
    it->second->color = firstColor;
  }
  return it->second;
}

std::vector<TextAsset> Resources::LoadAll(std::string_view folder) const {
  std::vector<TextAsset> assets;
  std::filesystem::path rel(folder);
  // Joining an absolute path onto root_ would discard root_ altogether. A ".." part is refused
  // anywhere, so even "a/../b" fails.
  bool escapes = rel.is_absolute() || rel.has_root_name();
  for (const auto& part : rel)
    if (part == "..") escapes = true;
  if (escapes) {
    Log::Error("Resource folder refused: " + std::string(folder));
    return assets;
  }
  std::filesystem::path dir = root_ / rel;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return assets;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // A directory iterator gives no fixed order; sorting makes the result repeatable.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  for (const auto& file : files) {
    // Checked: a FIFO or a device in the folder is never waited on, a huge file never read.
    std::string error;
    auto bytes = ReadFileChecked(file.string(), DataFields::kMaxBytes, error);
    if (!bytes) {
      Log::Error("Cannot read resource file: " + error);
      // One unreadable file is logged and left out; the others still load.
      continue;
    }
    assets.push_back({file.stem().string(), std::string(bytes->begin(), bytes->end())});
  }
  return assets;
}

}  // namespace engine

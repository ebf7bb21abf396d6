#include "engine/scene/resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

void Resources::AddTemplate(std::string name, std::function<void(GameObject& root)> build) {
  auto t = std::make_unique<Template>();
  t->name = name;
  t->build = std::move(build);
  templates_[std::move(name)] = std::move(t);
}

const Template* Resources::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

std::vector<TextAsset> Resources::LoadAll(std::string_view folder) const {
  std::vector<TextAsset> assets;
  std::filesystem::path rel(folder);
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
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      Log::Error("Cannot read resource file " + file.string());
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    assets.push_back({file.stem().string(), text.str()});
  }
  return assets;
}

}  // namespace engine

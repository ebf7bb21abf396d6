#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// A named builder that makes a fresh hierarchy under the root it is given.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;
};

// A data file of a resource folder.
struct TextAsset {
  std::string name;  // file name without its extension
  std::string text;
};

// Templates by name and data files by folder.
class Resources {
 public:
  void AddTemplate(std::string name, std::function<void(GameObject& root)> build);
  // nullptr when there is no template of that name.
  const Template* FindTemplate(std::string_view name) const;

  // Folder on disk that holds the data files.
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& Root() const { return root_; }
  // Every file of a folder below the root, in file-name order. A folder name that
  // would leave the root (absolute, "..") is refused with an error line.
  std::vector<TextAsset> LoadAll(std::string_view folder) const;

 private:
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  std::filesystem::path root_;
};

}  // namespace engine

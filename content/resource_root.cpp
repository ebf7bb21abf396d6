#include "content/resource_root.h"

#include <cstdlib>
#include <system_error>

namespace content {

namespace {
// A folder counts as the game's data when it holds the level catalogue.
bool HoldsGameData(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_directory(dir / "levels", ec);
}

// Built here and not installed: the source tree is still where the data is.
bool InBuildTree(const std::filesystem::path& exe) {
  std::error_code ec;
  const auto build = std::filesystem::weakly_canonical(DRIFT_BUILD_DIR, ec);
  if (ec) return false;
  const auto rel = exe.lexically_relative(build);
  return !rel.empty() && *rel.begin() != "..";
}
}  // namespace

std::string ResourceSearch::MissingMessage() const {
  std::string text = "the game's resources are missing (looked in";
  for (size_t i = 0; i < tried.size(); ++i) text += (i ? ", " : " ") + tried[i].string();
  return text + ")";
}

ResourceSearch FindResources() {
  ResourceSearch search;
  if (const char* env = std::getenv("DRIFT_RESOURCES"); env && *env) {
    // Asked for by name: no other folder stands in for it.
    search.tried.emplace_back(env);
  } else {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) search.tried.push_back((exe.parent_path() / DRIFT_INSTALLED_RESOURCES).lexically_normal());
    if (ec || InBuildTree(exe)) search.tried.emplace_back(DRIFT_RESOURCE_DIR);
  }
  for (const auto& dir : search.tried)
    if (HoldsGameData(dir)) {
      search.root = dir;
      break;
    }
  return search;
}

std::filesystem::path ResourceRoot() { return FindResources().root; }

}  // namespace content

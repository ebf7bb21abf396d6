#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace content {

// Where the game's data files were looked for and which folder holds them.
struct ResourceSearch {
  std::filesystem::path root;                // empty when no candidate holds the data
  std::vector<std::filesystem::path> tried;  // in the order looked at
  // One line naming every place looked at.
  std::string MissingMessage() const;
};

// $DRIFT_RESOURCES when set (and then only it); else the installed folder beside
// the executable's (<prefix>/bin/drift reads <prefix>/share/drift/resources); else,
// for an executable in its build tree, the source tree's. An installed game never
// reads the source tree.
ResourceSearch FindResources();
// FindResources().root.
std::filesystem::path ResourceRoot();

}  // namespace content

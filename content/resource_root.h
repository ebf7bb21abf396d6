#pragma once
#include <filesystem>

namespace content {

// Folder of the game's data files: $DRIFT_RESOURCES, else the one next to the
// executable, else the source tree's.
std::filesystem::path ResourceRoot();

}  // namespace content

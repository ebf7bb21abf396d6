#include "content/resource_root.h"

#include <cstdlib>
#include <system_error>

namespace content {

std::filesystem::path ResourceRoot() {
  if (const char* env = std::getenv("DRIFT_RESOURCES"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = exe.parent_path() / "resources";
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return DRIFT_RESOURCE_DIR;
}

}  // namespace content

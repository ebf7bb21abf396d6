/*
 * Opens the game's window through a table of functions taken from a shared library at run time.
 * Open gets the table from LoadModule, asks it for a window and wraps both in a GameWindow, whose
 * destructor closes the window through the same table.
 */
#include "game_window.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Loaded once and kept to the end of the process: the window's code may still be
// on the stack of atexit handlers SDL and Mesa install.
const DriftWindowApi* LoadModule(std::string& error) {
  static const DriftWindowApi* api = nullptr;
  static std::string failure;
  // The first outcome stands for the whole process: a failure is repeated with its text, not tried
  // again.
  if (api || !failure.empty()) {
    error = failure;
    return api;
  }
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path dir = ec ? std::filesystem::path(".") : exe.parent_path();
  std::vector<std::filesystem::path> tried{dir / "drift_window.so",
                                           (dir / DRIFT_INSTALLED_WINDOW_MODULE).lexically_normal()};
  void* module = nullptr;
  std::string reasons;
  for (const auto& path : tried) {
    // A missing file is passed over silently; only a failed load adds a reason.
    if (!std::filesystem::exists(path, ec)) continue;
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) break;
    reasons += (reasons.empty() ? "" : "; ") + std::string(dlerror());
  }
  if (!module) {
    // No reasons means neither file existed, so both paths are named.
    failure = reasons.empty() ? "no window module at " + tried[0].string() + " or " + tried[1].string() : reasons;
  } else if (auto entry = reinterpret_cast<decltype(&drift_window_entry)>(dlsym(module, frontend::kWindowEntryName));
             !entry) {
    failure = "the window module has no entry point";
  } else if (!(api = entry(frontend::kWindowApiVersion))) {
    failure = "the window module is of another version than this drift";
  }
  error = failure;
  return api;
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Open(const DriftWindowOptions& options, std::string& error) {
  const DriftWindowApi* api = LoadModule(error);
  if (!api) return nullptr;
  // Starts empty, so it is valid text even if nothing is written to it.
  char reason[512] = "";
  DriftWindow* window = api->open(&options, reason, sizeof reason);
  if (!window) {
    error = reason;
    return nullptr;
  }
  return std::unique_ptr<GameWindow>(new GameWindow(api, window));
}

GameWindow::~GameWindow() { api_->close(window_); }

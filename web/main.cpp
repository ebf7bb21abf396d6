// The game in a browser page: the whole game from its first screen, with the window
// linked in and run from the browser's frame callback. The page (index.html) mounts
// the progress folder on IndexedDB before this starts and saves it after each commit.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <emscripten.h>

#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "engine/app/application.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "frontend/window.h"

int main() {
  // Where the page's data and its IndexedDB folder sit in the browser's file system.
  setenv("DRIFT_RESOURCES", "/resources", 0);
  setenv("DRIFT_STORE", "/progress/progress.db", 0);

  std::string error;
  auto store = content::OpenProgressStore("", error);
  static engine::Runtime runtime(std::move(store));
  content::PrepareGame(runtime);
  runtime.Service<engine::Application>().allowExternalOpen = true;

  frontend::WindowOptions options;
  options.escapeQuits = false;  // a page is closed by its tab
  // The page's size in CSS pixels; SDL draws at the device's pixels and follows resizes.
  options.width = EM_ASM_INT({ return window.innerWidth; });
  options.height = EM_ASM_INT({ return window.innerHeight; });
  static std::unique_ptr<frontend::Window> window = frontend::Window::Open(options, &error);
  if (!window) {
    std::fprintf(stderr, "drift: no window: %s\n", error.c_str());
    return 1;
  }
  window->PumpEvents(runtime);  // the screen size, before the first scene is built
  content::AddGameScenes(runtime);
  runtime.LoadScene(0);
  window->Run(runtime);
  return 0;
}

// The game in a browser page: the whole game from its first screen, with the window
// linked in and run from the browser's frame callback. The page (index.html) mounts
// the progress folder on IndexedDB before this starts and saves it after each commit.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <emscripten.h>

#include "content/play/own_race_bot.h"
#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "engine/app/application.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "frontend/window.h"

namespace {

frontend::Window* shown = nullptr;
engine::Runtime* playing = nullptr;
std::string answer;

void AppendBox(const std::string& name, float x0, float y0, float x1, float y1) {
  char line[96];
  std::snprintf(line, sizeof line, "\t%.1f\t%.1f\t%.1f\t%.1f\n", x0, y0, x1, y1);
  answer += name;
  answer += line;
}

}  // namespace

// What the page shows, in CSS pixels from the top left, for the browser test to find
// and tap as a player would: one "text<TAB>x0<TAB>y0<TAB>x1<TAB>y1" line per label
// drawn in the last frame.
extern "C" EMSCRIPTEN_KEEPALIVE const char* drift_labels() {
  answer.clear();
  if (!shown) return "";
  for (const auto& box : shown->UiTextBoxes()) {
    const auto* text = box.object ? box.object->GetComponent<engine::Text>() : nullptr;
    if (text) AppendBox(text->text, box.x0, box.y0, box.x1, box.y1);
  }
  return answer.c_str();
}

// Hands the steering to the game's bot for the rest of the session, as `drift play
// --bot` does (it drives whichever kind of race comes next too).
extern "C" EMSCRIPTEN_KEEPALIVE void drift_autopilot() {
  static bool on = false;
  if (!playing || on) return;
  on = true;
  engine::SceneObject& driver = playing->PersistentScene().CreateObject("RaceBot");
  driver.AddComponent<content::RaceBot>();
  driver.AddComponent<content::OwnRaceBot>();
}

// The driving pads, when shown, as lines "pad<TAB>x0<TAB>y0<TAB>x1<TAB>y1" (pads 0..4:
// steer left, steer right, throttle, brake, handbrake).
extern "C" EMSCRIPTEN_KEEPALIVE const char* drift_pads() {
  answer.clear();
  if (!shown || !shown->TouchPadsShown()) return "";
  const frontend::UiViewport& v = shown->Viewport();
  for (int pad = 0; pad < frontend::TouchControls::kPadCount; ++pad) {
    const engine::Rect r = shown->Touch().PadRect(static_cast<frontend::TouchControls::Pad>(pad));
    // Engine screen (y up) to the window's pixels (y down).
    const float x0 = v.offsetX + r.XMin() * v.scale, x1 = v.offsetX + r.XMax() * v.scale;
    const float y0 = v.windowHeight - (v.offsetY + r.YMax() * v.scale);
    const float y1 = v.windowHeight - (v.offsetY + r.YMin() * v.scale);
    AppendBox(std::to_string(pad), x0, y0, x1, y1);
  }
  return answer.c_str();
}

int main() {
  // Where the page's data and its IndexedDB folder sit in the browser's file system.
  setenv("DRIFT_RESOURCES", "/resources", 0);
  setenv("DRIFT_STORE", "/progress/progress.db", 0);

  std::string error;
  auto store = content::OpenProgressStore("", error);
  static engine::Runtime runtime(std::move(store));
  content::PrepareGame(runtime);
  playing = &runtime;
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
  shown = window.get();
  window->PumpEvents(runtime);  // the screen size, before the first scene is built
  // "?ai=N" in the page's address: N AI cars on a race's grid (as `drift play --ai`).
  content::RaceSceneOptions scenes;
  const int ai = EM_ASM_INT({
    const n = parseInt(new URLSearchParams(location.search).get('ai'), 10);
    return Number.isInteger(n) ? n : -1;
  });
  if (ai >= 0) scenes.aiCars = std::min(ai, content::kMaxAICars);
  content::AddGameScenes(runtime, scenes);
  runtime.LoadScene(0);
  window->Run(runtime);
  return 0;
}

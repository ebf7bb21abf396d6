// What drawing an 8-car lap race costs at 1280 x 720 with every effect on (shadows,
// fog, smoke, skid marks): draw calls, triangles, time per frame (simulation and
// drawing, which on a software GL is CPU too) and heap allocations per frame once warm.
// Needs a display or SDL's offscreen driver; without either it says so and stops.
// Given a path, it also saves a picture of its last frame there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "engine/input/input.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "frontend/window.h"
#include "tools/alloc_counter/alloc_counter.h"

int main(int argc, char** argv) {
  frontend::WindowOptions options;
  options.title = "render bench";
  options.width = 1280;
  options.height = 720;
  options.hidden = true;
  options.vsync = false;
  options.audio = true;
  options.keyboardAxes = false;
  std::string error;
  auto window = frontend::Window::Open(options, &error);
  if (!window) {
    std::printf("render_bench: no window here (%s)\n", error.c_str());
    return 1;
  }
  char dir[] = "/tmp/drift-render-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string storeDir = dir;
  struct Cleanup {
    std::string path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{storeDir};
  engine::Runtime runtime(std::make_unique<engine::Store>(storeDir + "/progress.db"));
  content::PrepareGame(runtime);
  // Shadows and fog as the player switches them on: the race's settings screen applies
  // the stored choice on its first frame, over whatever the quality level brought.
  runtime.GetStore().SetString("ShadowsS", "Trye");
  runtime.GetStore().SetString("fogs", "FogTrue");
  window->PumpEvents(runtime, 1.0f / 60.0f);
  content::RaceOptions race;
  race.lap.aiCars = 7;
  race.lap.offroadSpawner = false;
  race.laps = 3;
  if (!content::StartRace(runtime, race, error)) {
    std::printf("render_bench: %s\n", error.c_str());
    return 1;
  }
  engine::SceneObject& bot = runtime.PersistentScene().CreateObject("RaceBot");
  bot.AddComponent<content::RaceBot>();
  // Every effect on: the highest quality's shadows and the fog.
  auto& quality = runtime.Service<engine::QualitySettings>();
  quality.SetQualityLevel(quality.LevelCount() - 1);
  runtime.Service<engine::RenderSettings>().fog = true;
  // The drawing timed apart from the game code around it.
  double drawSeconds = 0.0;
  runtime.onRender = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    window->Render(runtime);
    drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };

  constexpr float kDt = 1.0f / 60.0f;
  auto frame = [&] {
    window->PumpEvents(runtime, kDt);
    runtime.Frame(kDt);
  };
  // Past the start lamps and down the first straight behind the bot's wheel; then the
  // player throws the car into a handbrake slide, so the timed frames smoke and mark the road.
  for (int i = 0; i < 660; ++i) frame();
  runtime.Destroy(bot);
  auto& input = runtime.Service<engine::Input>();
  input.SetAxis("Vertical", 1.0f);
  input.SetAxis("Horizontal", 1.0f);
  input.SetAxis("Jump", 1.0f);
  for (int i = 0; i < 30; ++i) frame();
  drawSeconds = 0.0;

  constexpr int kFrames = 120;
  long draws = 0, triangles = 0, particles = 0, trails = 0, maxDraws = 0, shadowTriangles = 0, casters = 0;
  double seconds = 0.0;
  long allocations = 0;
  for (int i = 0; i < kFrames; ++i) {
    const long before = alloc_counter::Count();
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    allocations += alloc_counter::Count() - before;
    const auto& s = window->SceneStats();
    draws += s.drawCalls;
    maxDraws = std::max<long>(maxDraws, s.drawCalls);
    triangles += s.triangles;
    shadowTriangles += s.shadowTriangles;
    casters += s.shadowCasters;
    particles += s.particles;
    trails += s.trails;
  }
  // A picture of the last frame when asked (`render_bench shot.png`).
  if (argc > 1) window->SaveScreenshot(argv[1]);
  const auto& s = window->SceneStats();
  std::printf("scene: %d mesh renderers, shadow map %d, video driver %s\n", s.instances, s.shadowMapSize, window->VideoDriver());
  std::printf("smoke particles per frame: %.0f\n", static_cast<double>(particles) / kFrames);
  std::printf("skid marks per frame: %.1f\n", static_cast<double>(trails) / kFrames);
  std::printf("triangles per frame: %.0f (shadow pass %.0f)\n", static_cast<double>(triangles) / kFrames,
              static_cast<double>(shadowTriangles) / kFrames);
  std::printf("shadow casters per frame: %.1f\n", static_cast<double>(casters) / kFrames);
  std::printf("most draw calls in a frame: %ld\n", maxDraws);
  std::printf("heap allocations per frame once warm: %.2f\n", static_cast<double>(allocations) / kFrames);
  std::printf("draw calls per frame 8 cars: %ld\n", (draws + kFrames / 2) / kFrames);
  std::printf("ms per frame 8 cars 1280x720, shadows and smoke on: %.2f\n", 1000.0 * seconds / kFrames);
  std::printf("game code ms per frame: %.2f\n", 1000.0 * (seconds - drawSeconds) / kFrames);
  return 0;
}

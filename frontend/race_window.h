#pragma once
// A race run shown in the window. The race runners' options (a lap race's and the own
// cars' race's) share the hooks used here, so this stays a template and the frontend
// needs nothing of the game.
#include <chrono>
#include <memory>
#include <thread>

#include "engine/app/application.h"
#include "engine/scene/runtime.h"

namespace frontend {

// Keeps a race of fixed frame steps in real time: a frame early waits for its time;
// a frame late is raced without being drawn (at most kMaxSkipped in a row), so a
// slow renderer shows fewer pictures of the same race instead of a slower race.
struct RacePacer {
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxSkipped = 7;
  Clock::time_point start;
  long frames = 0;
  int skipped = 0;
  bool draw = true;

  // Before each frame: how long to wait for its time; sets whether it is drawn.
  Clock::duration BeforeFrame(float step, Clock::time_point now) {
    if (frames == 0) start = now;
    const std::chrono::duration<double> due(static_cast<double>(frames) * step);
    const std::chrono::duration<double> elapsed = now - start;
    ++frames;
    const bool late = elapsed.count() - due.count() > step;
    draw = !late || skipped >= kMaxSkipped;
    skipped = draw ? 0 : skipped + 1;
    return elapsed < due ? std::chrono::duration_cast<Clock::duration>(due - elapsed) : Clock::duration::zero();
  }
};

// The window's events pumped before every frame of the race at the race's own frame
// step (options.frameDelta, the headless step, so the same seed races the same), its
// drawing at every frame, paced to real time unless `paced` is false.
// `Window` is the frontend's own window or the game's window from the module: both
// pump and render alike.
template <class Window, class RaceOptions>
void ShowRaceInWindow(Window& window, RaceOptions& options, bool paced) {
  const float step = options.frameDelta;
  auto pacer = std::make_shared<RacePacer>();
  options.onPrepared = [&window, step, pacer](engine::Runtime& runtime) {
    runtime.Service<engine::Application>().allowExternalOpen = true;
    window.PumpEvents(runtime, step);  // the screen size, before the scene is built
    runtime.onRender = [&window, &runtime, pacer] {
      if (pacer->draw) window.Render(runtime);
      pacer->draw = true;  // after the race (the finish screen) every frame is drawn
    };
  };
  options.beforeFrame = [&window, step, paced, pacer](engine::Runtime& runtime) {
    if (paced) std::this_thread::sleep_for(pacer->BeforeFrame(step, RacePacer::Clock::now()));
    return window.PumpEvents(runtime, step);
  };
}

}  // namespace frontend

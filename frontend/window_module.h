#pragma once
// The window as a loadable module (drift_window.so). The executable loads it only
// when a window is wanted, so a headless run never maps SDL, OpenGL or ImGui. The
// module exports one C function that hands out a table of plain functions; the
// table's version changes whenever its layout does. The engine's own code is not
// in the module: it is the executable's, shared through its exported symbols.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace engine {
class Runtime;
}

extern "C" {

struct DriftWindow;  // a frontend::Window behind the table

struct DriftWindowOptions {
  bool keyboardAxes;   // false while something else (a bot) writes the driving axes
  bool touchControls;  // the driving pads before any touch
  bool escapeGoesBack; // Escape goes back through the game's screens instead of closing
};

struct DriftWindowApi {
  std::uint32_t version;
  // Null, with the reason in `error` (cut to errorSize), when no window opens.
  DriftWindow* (*open)(const DriftWindowOptions* options, char* error, std::size_t errorSize);
  void (*close)(DriftWindow* window);
  // Window events into the runtime; false when the game should stop. A negative
  // delta measures the real time since the previous call.
  bool (*pumpEvents)(DriftWindow* window, engine::Runtime* runtime, float deltaSeconds);
  void (*render)(DriftWindow* window, engine::Runtime* runtime);
  // The whole loop until the player closes the window: frames of real time, or each
  // fixedDelta long when it is above 0 (still paced to the frame-rate cap).
  void (*run)(DriftWindow* window, engine::Runtime* runtime, float fixedDelta);
  // Waits out the rest of the frame time the cap allows since the last call.
  void (*waitForFrame)(DriftWindow* window, engine::Runtime* runtime);
  bool (*saveScreenshot)(DriftWindow* window, const char* pngPath);
};

// The table of `version`, or null when the module does not have that one.
const DriftWindowApi* drift_window_entry(std::uint32_t version);
}

namespace frontend {
inline constexpr std::uint32_t kWindowApiVersion = 2;
inline constexpr const char* kWindowEntryName = "drift_window_entry";

// Whether a windowing system is announced (DISPLAY or WAYLAND_DISPLAY); asked
// before the module is loaded, so a run without a display never loads it.
inline bool DisplayAnnounced() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}
}  // namespace frontend

/*
 * Wraps frontend::Window in a table of plain functions, so a caller that knows only the header can
 * drive a window. drift_window_entry hands out the table, Open makes the DriftWindow that the
 * other calls take, and Close destroys it. The wrappers use that pointer unchecked, so they are
 * valid only between a successful Open and Close.
 */
#include "frontend/window_module.h"

#include <cstdio>
#include <string>

#include "frontend/window.h"

struct DriftWindow {
  std::unique_ptr<frontend::Window> window;
};

namespace {

DriftWindow* Open(const DriftWindowOptions* options, char* error, std::size_t errorSize) {
  frontend::WindowOptions windowOptions;
  windowOptions.keyboardAxes = options->keyboardAxes;
  windowOptions.touchControls = options->touchControls;
  windowOptions.escapeQuits = !options->escapeGoesBack;
  std::string reason;
  auto window = frontend::Window::Open(windowOptions, &reason);
  if (!window) {
    // snprintf cuts the reason to fit and still ends it with a null; a caller that wants no text
    // may pass a null buffer.
    if (error && errorSize) std::snprintf(error, errorSize, "%s", reason.c_str());
    return nullptr;
  }
  return new DriftWindow{std::move(window)};
}

void Close(DriftWindow* w) { delete w; }

bool PumpEvents(DriftWindow* w, engine::Runtime* runtime, float deltaSeconds) {
  return deltaSeconds < 0.0f ? w->window->PumpEvents(*runtime) : w->window->PumpEvents(*runtime, deltaSeconds);
}

void Render(DriftWindow* w, engine::Runtime* runtime) { w->window->Render(*runtime); }
void Run(DriftWindow* w, engine::Runtime* runtime, float fixedDelta) { w->window->Run(*runtime, fixedDelta); }
void WaitForFrame(DriftWindow* w, engine::Runtime* runtime) { w->window->WaitForFrame(*runtime); }
bool SaveScreenshot(DriftWindow* w, const char* pngPath) { return w->window->SaveScreenshot(pngPath); }

// Filled by position, so the order here must match the fields of DriftWindowApi.
constexpr DriftWindowApi kApi{frontend::kWindowApiVersion, Open, Close, PumpEvents, Render, Run, WaitForFrame,
                              SaveScreenshot};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DriftWindowApi* drift_window_entry(std::uint32_t version) {
  return version == frontend::kWindowApiVersion ? &kApi : nullptr;
}

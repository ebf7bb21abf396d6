#pragma once
// The game's window, from the drift_window module loaded on first use: beside the
// executable in a build tree, in ../lib/drift once installed. Nothing of SDL or
// OpenGL is linked into the executable itself.
#include <memory>
#include <string>

#include "frontend/window_module.h"

class GameWindow {
 public:
  // Null, with the reason in `error`, when the module is missing, cannot be loaded,
  // has another table version, or opens no window.
  static std::unique_ptr<GameWindow> Open(const DriftWindowOptions& options, std::string& error);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // The frontend window's own calls, through the module's table.
  bool PumpEvents(engine::Runtime& runtime) { return api_->pumpEvents(window_, &runtime, -1.0f); }
  bool PumpEvents(engine::Runtime& runtime, float deltaSeconds) {
    return api_->pumpEvents(window_, &runtime, deltaSeconds);
  }
  void Render(engine::Runtime& runtime) { api_->render(window_, &runtime); }
  void Run(engine::Runtime& runtime, float fixedDelta = 0.0f) { api_->run(window_, &runtime, fixedDelta); }
  void WaitForFrame(engine::Runtime& runtime) { api_->waitForFrame(window_, &runtime); }
  bool SaveScreenshot(const std::string& pngPath) { return api_->saveScreenshot(window_, pngPath.c_str()); }

 private:
  GameWindow(const DriftWindowApi* api, DriftWindow* window) : api_(api), window_(window) {}
  const DriftWindowApi* api_;
  DriftWindow* window_;
};

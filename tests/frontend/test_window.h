#pragma once
// The window the frontend tests open: hidden, not synced to the display, no
// multisampling, silent, the driving axes left to the test or its bot. A test that
// needs sound or keyboard driving turns it back on.
#include "frontend/window.h"

namespace test_window {

inline frontend::WindowOptions Options(const char* title, int width, int height) {
  frontend::WindowOptions options;
  options.title = title;
  options.width = width;
  options.height = height;
  options.hidden = true;
  options.vsync = false;
  options.audio = false;
  options.msaaSamples = 0;
  options.keyboardAxes = false;
  return options;
}

}  // namespace test_window

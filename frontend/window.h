#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "frontend/audio_output.h"
#include "frontend/gamepad.h"
#include "frontend/gl_api.h"
#include "frontend/key_axis.h"
#include "frontend/scene_renderer.h"
#include "frontend/texture_cache.h"
#include "frontend/touch_controls.h"
#include "frontend/ui_renderer.h"
#include "frontend/widget_input.h"

struct ImGuiContext;

namespace engine {
class SceneObject;
class Input;
class Runtime;
}  // namespace engine

namespace frontend {

struct WindowOptions {
  std::string title = "Drift";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  // The engine's screen (Screen, UI rectangles, pointer and touch positions), scaled to
  // fit the window and centred; the game's UI is laid out for 1920 x 1080. 0 = the
  // window's own pixels.
  int screenWidth = 1920;
  int screenHeight = 1080;
  bool hidden = false;          // tests and screenshots
  bool vsync = true;
  bool escapeQuits = true;      // Escape still reaches Input as a key (and "Cancel") first
  bool keyboardAxes = true;     // false while something else (a bot) writes the driving axes
  bool drawTriggers = false;    // debug: trigger volumes as faint boxes
  bool touchControls = false;   // show the driving pads before any touch
  bool audio = true;
  int msaaSamples = 4;          // 0 for none; a software renderer always draws without
  int maxFrameRate = 60;        // Run()'s cap when Application::targetFrameRate is not set
  std::string fontPath;         // the UI font; "" asks fontconfig
};

// A game window: SDL2 with an OpenGL 3.3 core context and Dear ImGui for the UI.
// Per frame: PumpEvents() before Runtime::Frame(), Render() from Runtime::onRender.
// One window at a time (ImGui's context is global).
class Window {
 public:
  // Null (reason in *error) when no window or GL 3.3 context can be had.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  // Whether a windowing system is announced (DISPLAY or WAYLAND_DISPLAY). Without one,
  // Open still works through SDL's offscreen driver when EGL is there.
  static bool DisplayAvailable();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Moves window events into the runtime's Input (keys, axes "Horizontal", "Vertical",
  // "Jump", buttons "Jump", "Submit", "Cancel", mouse, touches) and sets Screen to the
  // engine's screen size (WindowOptions::screenWidth/Height). Call it once before the
  // first scene loads, so builders that read Screen see the right size.
  // False when the game should stop: window closed, Escape (escapeQuits), or
  // Application::Quit(). The first form measures real time since the previous call.
  bool PumpEvents(engine::Runtime& runtime);
  bool PumpEvents(engine::Runtime& runtime, float deltaSeconds);
  // Draws the scene from the main camera, then the UI, and shows it.
  void Render(engine::Runtime& runtime);
  // The whole loop: hooks Render into the runtime, pumps, runs frames at real time
  // (capped), until PumpEvents says stop. A fixedDelta > 0 makes every frame that long
  // (a replayable race), still paced to the cap.
  void Run(engine::Runtime& runtime, float fixedDelta = 0.0f);
  // Waits out the rest of the frame time the cap allows since the last call.
  void WaitForFrame(engine::Runtime& runtime);

  // The last rendered frame as a PNG. False (reason in the engine log) when nothing
  // has been rendered yet or the file cannot be written.
  bool SaveScreenshot(const std::string& pngPath);
  // The last rendered frame, RGBA rows from the top. False before the first Render.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);

  // Window size in pixels.
  int Width() const;
  int Height() const;
  // Where the engine's screen sits in the window.
  const UiViewport& Viewport() const { return viewport_; }
  // Real seconds between the last two PumpEvents() calls (its own measure).
  float LastDelta() const { return lastDelta_; }
  const char* VideoDriver() const;
  const AudioOutput& Audio() const { return audio_; }
  const SceneRenderer::Stats& SceneStats() const { return scene_.LastStats(); }
  const TouchControls& Touch() const { return touch_; }
  // Whether the driving pads are on screen: shown, and the scene has its "Controls" area.
  bool TouchPadsShown() const { return padsShown_; }
  int UiWidgetCount() const { return ui_.LastWidgetCount(); }
  const std::vector<UiRenderer::TextBox>& UiTextBoxes() const { return ui_.LastTextBoxes(); }
  SDL_Window* NativeWindow() const { return window_; }
  bool Fullscreen() const;
  void SetFullscreen(bool on);

 private:
  explicit Window(const WindowOptions& options) : options_(options) {}
  bool Init(std::string* error);
  bool EnsureTargets(int width, int height);
  void ReleaseTargets();
  void ReleaseAll(engine::Input& input);
  int FingerSlot(SDL_FingerID id, bool create);
  // Window coordinates (SDL, y down) to the engine's screen (y up).
  engine::Vec2 ToEngine(float x, float y) const;
  void UpdateViewport();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  bool videoInit_ = false;
  bool imguiSdl_ = false, imguiGl_ = false;

  // Offscreen targets: the frame is drawn (multisampled) into msaa_, resolved into
  // resolve_, which screenshots read and which is copied to the window.
  GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  GLuint resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
  int targetW_ = 0, targetH_ = 0, samples_ = 0;
  bool softwareGl_ = false;  // Mesa's llvmpipe and the like
  bool rendered_ = false;

  SceneRenderer scene_;
  TextureCache textures_;
  UiRenderer ui_;
  WidgetInput widgets_;
  AudioOutput audio_;
  TouchControls touch_;
  // The scene's "Controls" area, looked up once per scene: the pads show only over it.
  engine::Handle<engine::SceneObject> controlsArea_;
  const void* controlsScene_ = nullptr;
  bool controlsFound_ = false;
  bool padsShown_ = false;

  std::unique_ptr<Gamepad> gamepad_;
  KeyAxis horizontal_, vertical_, jump_;
  std::array<bool, SDL_NUM_SCANCODES> held_{};
  struct Finger {
    SDL_FingerID id = 0;
    bool used = false;
  };
  std::vector<Finger> fingers_;
  bool listPress_ = false;  // the left press went to a drop-down list, not the engine
  bool pointerHeld_ = false;
  engine::Vec2 pointer_;
  UiViewport viewport_;
  int screenW_ = 0, screenH_ = 0;
  std::uint64_t lastPump_ = 0;
  std::uint64_t frameStart_ = 0;
  float lastDelta_ = 0.0f;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace frontend

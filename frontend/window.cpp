/*
 * Runs the game's window: it sets up SDL, OpenGL and ImGui, feeds input to the engine, draws
 * frames and paces them. Each turn of the loop pumps events, waits for the frame cap and runs one
 * engine frame, whose render hook draws the scene and then the UI into an offscreen target that is
 * copied to the window. Pumping and drawing share the viewport, which maps window pixels to the
 * engine's screen, as well as the widget and pad state. Setup may stop at any step, so teardown
 * checks what exists and frees GL objects while their context is still alive.
 */
#include "frontend/window.h"

#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/app/application.h"
#include "engine/app/screen.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "frontend/keyboard.h"
#include "frontend/window_module.h"
#include "frontend/third_party/imgui_backends/imgui_impl_opengl3.h"
#include "frontend/third_party/imgui_backends/imgui_impl_sdl.h"

namespace frontend {

namespace {

#ifdef __EMSCRIPTEN__
constexpr const char* kGlName = "WebGL2 (OpenGL ES)";
constexpr int kGlMajor = 3, kGlMinor = 0, kGlProfile = SDL_GL_CONTEXT_PROFILE_ES;
#else
constexpr const char* kGlName = "OpenGL core";
constexpr int kGlMajor = 3, kGlMinor = 3, kGlProfile = SDL_GL_CONTEXT_PROFILE_CORE;
#endif

// The first pump has no earlier one to measure from, so it counts as one frame at 60 Hz.
constexpr float kFirstDelta = 1.0f / 60.0f;
// After a long stall the game moves on by at most a quarter of a second instead of the whole gap.
constexpr float kMaxDelta = 0.25f;

int MouseButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

bool Window::DisplayAvailable() { return DisplayAnnounced(); }

// When Init stops halfway, the unique_ptr runs the destructor, which undoes only the steps whose
// handles and flags are set. Each step in Init must therefore record itself as soon as it
// succeeds.
std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  std::unique_ptr<Window> w(new Window(options));
  if (!w->Init(error)) return nullptr;
  return w;
}

bool Window::Init(std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("video: ") + SDL_GetError());
  videoInit_ = true;
  // A display that is named but cannot be reached makes SDL fall back to drawing
  // offscreen: the player would see nothing while the game runs on.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
  // An invisible driver is refused only if a display was announced and nobody chose the driver
  // through SDL_VIDEODRIVER. Without an announced display, drawing offscreen is accepted.
  if (invisible && DisplayAnnounced() && !std::getenv("SDL_VIDEODRIVER"))
    return fail("the display cannot be opened (DISPLAY or WAYLAND_DISPLAY names one that is not there)");

  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGlMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlMinor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kGlProfile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
#ifdef __EMSCRIPTEN__
  flags |= SDL_WINDOW_ALLOW_HIGHDPI;  // a phone's canvas at its device pixel ratio
#endif
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(options_.width, 1), std::max(options_.height, 1), flags);
  if (!window_) return fail(std::string("window: ") + SDL_GetError());
  gl_ = SDL_GL_CreateContext(window_);
  const std::string wanted = std::string(kGlName) + " " + std::to_string(kGlMajor) + "." + std::to_string(kGlMinor);
  if (!gl_) return fail(wanted + " context: " + SDL_GetError());
  SDL_GL_MakeCurrent(window_, gl_);
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Folding the version into one number makes the comparison simple: 3.3 becomes 33, so a 3.2
  // context (32) is refused and 4.1 (41) passes.
  if (major * 10 + minor < kGlMajor * 10 + kGlMinor)
    return fail(wanted + " needed, got " + std::to_string(major) + "." + std::to_string(minor));
  SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
  // A software renderer (Mesa's llvmpipe on machines without a GPU) pays for every
  // multisample as for another frame's fill: it draws without.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  softwareGl_ = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                             std::strstr(renderer, "SwiftShader") || std::strstr(renderer, "Software"));
  gamepad_ = std::make_unique<Gamepad>();

  IMGUI_CHECKVERSION();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  // The font has to be in ImGui's atlas before the OpenGL backend, started below, builds the atlas
  // texture.
  ui_.LoadFonts(options_.fontPath);
  ui_.SetTextureCache(&textures_);
  ui_.SetSceneRenderer(&scene_);
  if (!ImGui_ImplSDL2_InitForOpenGL(window_, gl_)) return fail("ImGui SDL2 backend failed");
  // Each backend gets its own flag, because the destructor must shut down the SDL one even if the
  // OpenGL one never started.
  imguiSdl_ = true;
  if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) return fail("ImGui OpenGL 3 backend failed");
  imguiGl_ = true;

  if (!scene_.Init(error)) return false;

  if (options_.audio) {
    std::string why;
    // Missing sound is logged but does not fail the window; the game runs on silently.
    if (!audio_.Open(&why)) engine::Log::Error("No audio output: " + why);
  }
  // "Jump" is a button more than a stick: it reaches full value at once.
  jump_.gravity = jump_.sensitivity = 1000.0f;
  lastPump_ = 0;
  return true;
}

// The order matters: targets, scene and textures are deleted with the context current, the ImGui
// backends shut down before ImGui's context goes, and the GL context goes before its window. The
// null checks let this run after an Init that failed at any step.
Window::~Window() {
  audio_.Close();
  if (gl_) {
    SDL_GL_MakeCurrent(window_, gl_);
    ReleaseTargets();
    scene_.Shutdown();
    textures_.Clear();
  }
  if (imgui_) {
    ImGui::SetCurrentContext(imgui_);
    if (imguiGl_) ImGui_ImplOpenGL3_Shutdown();
    if (imguiSdl_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(imgui_);
  }
  gamepad_.reset();
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL is shut down completely only if no subsystem is left in use, so other users of SDL in the
  // process keep theirs.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

int Window::Width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

const char* Window::VideoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

// The smaller of the two ratios makes the whole engine screen fit. A 1280 x 1024 window with a
// 1920 x 1080 screen gives min(0.667, 0.948) = 0.667; the picture is then 1280 x 720, offsetX is 0
// and offsetY is (1024 - 720) / 2 = 152.
void Window::UpdateViewport() {
  const int w = Width(), h = Height();
  viewport_.windowHeight = h;
  // Without a fixed screen size, or with an empty window, the engine's screen is the window itself
  // at scale 1, which also keeps the divisions below away from zero sizes.
  if (options_.screenWidth <= 0 || options_.screenHeight <= 0 || w <= 0 || h <= 0) {
    screenW_ = w;
    screenH_ = h;
    viewport_.scale = 1.0f;
    viewport_.offsetX = viewport_.offsetY = 0.0f;
    return;
  }
  screenW_ = options_.screenWidth;
  screenH_ = options_.screenHeight;
  // Uniform, so labels keep their shape; the spare band is split on both sides.
  const float s = std::min(static_cast<float>(w) / screenW_, static_cast<float>(h) / screenH_);
  viewport_.scale = s;
  viewport_.offsetX = (static_cast<float>(w) - screenW_ * s) * 0.5f;
  viewport_.offsetY = (static_cast<float>(h) - screenH_ * s) * 0.5f;
}

// Inverse of the viewport mapping: y is flipped first, because the offsets are measured from the
// lower-left corner. Nothing is clamped, so a point in the spare bands comes out negative or
// beyond the screen size.
engine::Vec2 Window::ToEngine(float x, float y) const {
  const float s = viewport_.scale > 0.0f ? viewport_.scale : 1.0f;
  return {(x - viewport_.offsetX) / s, (EngineY(y, viewport_.windowHeight) - viewport_.offsetY) / s};
}

// Maps SDL's finger ids to small touch numbers that stay fixed while the finger is down. With
// fingers 0 and 1 down and 0 lifted, the next finger takes 0 while the other stays 1. Freed
// entries keep their old id, so the search must also look at `used`. Without `create`, an unknown
// finger gives -1.
int Window::FingerSlot(SDL_FingerID id, bool create) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i].used && fingers_[i].id == id) return static_cast<int>(i);
  if (!create) return -1;
  // The lowest free number, as phones number touches.
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (!fingers_[i].used) {
      fingers_[i] = {id, true};
      return static_cast<int>(i);
    }
  fingers_.push_back({id, true});
  return static_cast<int>(fingers_.size() - 1);
}

bool Window::Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::SetFullscreen(bool on) {
  // The desktop's own mode: no mode switch, and the UI keeps its layout at any size.
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  UpdateViewport();
}

// Held state lives in several places: Input, the pad, the scancode table, the key axes, the
// fingers and the widgets. All have to be cleared together; a scancode left in held_, for
// instance, would keep steering after the focus is gone.
void Window::ReleaseAll(engine::Input& input) {
  input.ResetInputAxes();
  if (gamepad_) gamepad_->ReleaseAll(input);
  held_.fill(false);
  horizontal_.Reset();
  vertical_.Reset();
  jump_.Reset();
  for (auto& f : fingers_) f.used = false;
  widgets_.Cancel();
  listPress_ = false;
  pointerHeld_ = false;
}

bool Window::PumpEvents(engine::Runtime& runtime) {
  const std::uint64_t now = SDL_GetPerformanceCounter();
  float dt = kFirstDelta;
  // Zero marks that no pump has happened yet, as at the start of Run.
  if (lastPump_ != 0)
    dt = static_cast<float>(static_cast<double>(now - lastPump_) / static_cast<double>(SDL_GetPerformanceFrequency()));
  lastPump_ = now;
  lastDelta_ = std::clamp(dt, 0.0f, kMaxDelta);
  return PumpEvents(runtime, lastDelta_);
}

// Drains SDL's queue first, then derives the axes from the keys still held, and last decides about
// the touch pads. deltaSeconds only drives how fast the key axes move. A stop request does not cut
// this short: the remaining events and axes are still handled before false is returned.
bool Window::PumpEvents(engine::Runtime& runtime, float deltaSeconds) {
  engine::Input& input = runtime.Service<engine::Input>();
  auto& screen = runtime.Service<engine::Screen>();
  UpdateViewport();
  screen.width = screenW_;
  screen.height = screenH_;
  bool keepRunning = true;

  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The pad sees each event first, and one it takes goes no further.
    if (gamepad_ && gamepad_->Handle(e, input)) continue;
    switch (e.type) {
      case SDL_QUIT:
        keepRunning = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) keepRunning = false;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(input);  // keys released elsewhere never come back
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // Done at once rather than at the next pump, so that pointer events later in the same
          // queue are converted with the new size.
          UpdateViewport();
          screen.width = screenW_;
          screen.height = screenH_;
        }
        break;
      case SDL_KEYDOWN: {
        // Key repeats from the system are dropped, so holding a key counts as one press.
        if (e.key.repeat) break;
        const SDL_Scancode sc = e.key.keysym.scancode;
        if (sc >= 0 && sc < SDL_NUM_SCANCODES) held_[sc] = true;
        const engine::KeyCode key = KeyCodeFromScancode(sc);
        input.PressKey(key);
        if (key == engine::KeyCode::Space) input.PressButton("Jump");
        if (key == engine::KeyCode::Return) input.PressButton("Submit");
        if (key == engine::KeyCode::Escape) {
          input.PressButton("Cancel");
          if (options_.escapeQuits) keepRunning = false;
        }
        // F11 or Alt+Enter toggles fullscreen. The key has already gone to Input above, so
        // Alt+Enter also presses "Submit".
        if (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))
          SetFullscreen(!Fullscreen());
        break;
      }
      case SDL_KEYUP: {
        const SDL_Scancode sc = e.key.keysym.scancode;
        if (sc >= 0 && sc < SDL_NUM_SCANCODES) held_[sc] = false;
        const engine::KeyCode key = KeyCodeFromScancode(sc);
        input.ReleaseKey(key);
        if (key == engine::KeyCode::Space) input.ReleaseButton("Jump");
        if (key == engine::KeyCode::Return) input.ReleaseButton("Submit");
        if (key == engine::KeyCode::Escape) input.ReleaseButton("Cancel");
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as touches
        pointer_ = ToEngine(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        input.SetPointer(pointer_);
        widgets_.PointerMove(pointer_);
        break;
      case SDL_MOUSEBUTTONDOWN: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const int button = MouseButtonIndex(e.button.button);
        pointer_ = ToEngine(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        input.SetPointer(pointer_);
        if (button == 0) {
          pointerHeld_ = true;
          // The widgets see the left press before the engine does. If the open option list takes
          // it, PressMouse is skipped, and listPress_ makes the matching release skip ReleaseMouse
          // too, so the engine never sees half a click.
          listPress_ = widgets_.PointerDown(pointer_);
          if (listPress_) break;
        }
        input.PressMouse(button);
        break;
      }
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const int button = MouseButtonIndex(e.button.button);
        pointer_ = ToEngine(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        input.SetPointer(pointer_);
        if (button == 0) {
          pointerHeld_ = false;
          widgets_.PointerUp(pointer_);
          // The answer remembered from the press decides here, which keeps press and release
          // paired even if the list was closed in between.
          if (listPress_) {
            listPress_ = false;
            break;
          }
        }
        input.ReleaseMouse(button);
        break;
      }
      case SDL_MOUSEWHEEL: {
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // Added up, because several wheel events can arrive in one pump. SDL reports flipped
        // wheels with the opposite sign, which the factor turns back.
        input.mouseScrollDelta = input.mouseScrollDelta + engine::Vec2(e.wheel.x * flip, e.wheel.y * flip);
        break;
      }
      case SDL_FINGERDOWN: {
        const int id = FingerSlot(e.tfinger.fingerId, true);
        input.touchSupported = true;
        // SDL gives finger positions as fractions of the window, so they are scaled to window
        // pixels first: 0.5 in a window 1280 wide is x = 640.
        input.BeginTouch(id, ToEngine(e.tfinger.x * Width(), e.tfinger.y * Height()));
        break;
      }
      case SDL_FINGERMOTION: {
        const int id = FingerSlot(e.tfinger.fingerId, false);
        if (id >= 0) input.MoveTouch(id, ToEngine(e.tfinger.x * Width(), e.tfinger.y * Height()));
        break;
      }
      case SDL_FINGERUP: {
        const int id = FingerSlot(e.tfinger.fingerId, false);
        // A finger without a slot, such as one dropped by ReleaseAll when the focus was lost, is
        // ignored until it touches down again.
        if (id < 0) break;
        // The touch is moved to where the finger lifted before it ends, so it ends at that point
        // and not at the last motion event.
        input.MoveTouch(id, ToEngine(e.tfinger.x * Width(), e.tfinger.y * Height()));
        input.EndTouch(id);
        fingers_[static_cast<size_t>(id)].used = false;
        break;
      }
      default:
        break;
    }
  }

  auto held = [&](SDL_Scancode a, SDL_Scancode b) { return held_[a] || held_[b]; };
  // With keyboardAxes off, none of the three axes is written here, so values set by something else
  // survive the pump.
  if (options_.keyboardAxes) {
    float steer = horizontal_.Update(held(SDL_SCANCODE_LEFT, SDL_SCANCODE_A), held(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D),
                                     deltaSeconds);
    float throttle = vertical_.Update(held(SDL_SCANCODE_DOWN, SDL_SCANCODE_S), held(SDL_SCANCODE_UP, SDL_SCANCODE_W),
                                      deltaSeconds);
    float handbrake = jump_.Update(false, held_[SDL_SCANCODE_SPACE], deltaSeconds);
    // A pad in use speaks over the keys; at rest it leaves them alone.
    if (gamepad_ && gamepad_->Connected()) {
      // A pad value of exactly zero counts as rest, and steering and throttle are judged
      // separately: a pad can steer while the keys hold the throttle.
      if (const float pad = gamepad_->Steer(); pad != 0.0f) steer = pad;
      if (const float pad = gamepad_->Throttle(); pad != 0.0f) throttle = pad;
      if (gamepad_->Handbrake()) handbrake = 1.0f;
    }
    input.SetAxis("Horizontal", steer);
    input.SetAxis("Vertical", throttle);
    input.SetAxis("Jump", handbrake);
  }

  // The driving pads, only where the scene has room for them (a race's "Controls").
  const void* sceneNow = runtime.HasActiveScene() ? &runtime.ActiveScene() : nullptr;
  // Again when the area went away: a restarted scene may sit where the old one was.
  if (sceneNow != controlsScene_ || (controlsFound_ && !controlsArea_)) {
    controlsScene_ = sceneNow;
    engine::SceneObject* area = runtime.HasActiveScene() ? runtime.ActiveScene().FindActive("Controls") : nullptr;
    controlsArea_ = area;
    controlsFound_ = area != nullptr;
  }
  touch_.SetForced(options_.touchControls);
  touch_.Layout(static_cast<float>(screenW_), static_cast<float>(screenH_));
  engine::SceneObject* area = controlsArea_.Get();
  // The area can be switched off while the scene runs; the pads are then neither read nor drawn,
  // though the handle is kept.
  const bool room = area && area->ActiveInHierarchy();
  // Read the touches wherever the pads have room, shown or not: the first touch shows them.
  if (room) touch_.Apply(input);
  padsShown_ = touch_.Visible() && room;

  if (runtime.Service<engine::Application>().QuitRequested()) keepRunning = false;
  return keepRunning;
}

// Needs the GL context to be current. The names are zeroed so that a second call does nothing, and
// the zero size makes EnsureTargets build anew.
void Window::ReleaseTargets() {
  if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  GLuint rbs[] = {msaaColor_, msaaDepth_, resolveColor_, resolveDepth_};
  for (GLuint rb : rbs)
    if (rb) glDeleteRenderbuffers(1, &rb);
  msaaFbo_ = resolveFbo_ = msaaColor_ = msaaDepth_ = resolveColor_ = resolveDepth_ = 0;
  targetW_ = targetH_ = 0;
}

// Returns at once while the size is unchanged, so it is cheap to call for every frame. New targets
// hold no picture yet, hence rendered_ is cleared and ReadPixels refuses until the next frame is
// complete.
bool Window::EnsureTargets(int width, int height) {
  if (width == targetW_ && height == targetH_ && resolveFbo_) return true;
  ReleaseTargets();
  rendered_ = false;
  // Makes one framebuffer with colour and depth-stencil buffers and reports whether it is
  // complete. A sample count of 0 gives ordinary single-sampled storage, so both targets can share
  // this code.
  auto make = [&](GLuint& fbo, GLuint& color, GLuint& depth, int samples) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  };
  bool ok = make(resolveFbo_, resolveColor_, resolveDepth_, 0);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The wish is cut to what the driver offers: 4 samples with a maximum of 2 become 2. The result
  // also steers Render, where 0 means drawing straight into the resolve target.
  samples_ = softwareGl_ ? 0 : std::clamp(options_.msaaSamples, 0, static_cast<int>(maxSamples));
  if (ok && samples_ > 0 && !make(msaaFbo_, msaaColor_, msaaDepth_, samples_)) {
    // No multisampling here: draw straight into the resolve target.
    glDeleteFramebuffers(1, &msaaFbo_);
    glDeleteRenderbuffers(1, &msaaColor_);
    glDeleteRenderbuffers(1, &msaaDepth_);
    msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
    samples_ = 0;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Only the resolve target is essential. If it fails, everything is released, the size stays 0
  // and the next Render tries again.
  if (!ok) {
    engine::Log::Error("Window: could not make a framebuffer");
    ReleaseTargets();
    return false;
  }
  targetW_ = width;
  targetH_ = height;
  return true;
}

// The scene is drawn first and the UI over it into the same target, then the result is resolved,
// copied to the window and shown. Sizes here are drawable pixels, which can exceed the window size
// on high-density displays.
void Window::Render(engine::Runtime& runtime) {
  SDL_GL_MakeCurrent(window_, gl_);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0 || !EnsureTargets(w, h)) return;  // minimised

  glBindFramebuffer(GL_FRAMEBUFFER, samples_ ? msaaFbo_ : resolveFbo_);
  scene_.Draw(runtime, w, h, options_.drawTriggers);

  ImGui::SetCurrentContext(imgui_);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Refreshed here too, so the UI is laid out for the window's present size even if it changed
  // since the last pump.
  UpdateViewport();
  ui_.Draw(runtime, viewport_, widgets_, pointer_, pointerHeld_);
  if (padsShown_) touch_.Draw(*ImGui::GetForegroundDrawList(), viewport_);
  ImGui::Render();
  // The scene pass may leave another viewport behind; the UI needs the whole target.
  glViewport(0, 0, w, h);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  textures_.Collect();

  // A multisampled buffer cannot be read by glReadPixels, so its samples are first merged into the
  // resolve target, which then also feeds the window. Source and destination rectangles must be
  // equal for this blit.
  if (samples_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(window_);
  rendered_ = true;

  audio_.Update(runtime);
}

void Window::WaitForFrame(engine::Runtime& runtime) {
#ifdef __EMSCRIPTEN__
  return;  // the browser's frame callback paces the frames; a wait would only block the page
#endif
  const std::uint64_t now = SDL_GetPerformanceCounter();
  // The application's own target rate wins when it is positive; otherwise the option applies. If
  // neither is positive there is no cap.
  const int target = runtime.Service<engine::Application>().targetFrameRate > 0
                         ? runtime.Service<engine::Application>().targetFrameRate
                         : options_.maxFrameRate;
  if (target > 0 && frameStart_ != 0) {
    const double spent = static_cast<double>(now - frameStart_) / static_cast<double>(SDL_GetPerformanceFrequency());
    const double budget = 1.0 / target;
    // At 60 frames a second the budget is 16.67 ms; after 10 ms of work 6.67 ms remain, and the
    // cast cuts that to a 6 ms delay. Rounding down avoids asking for more than the budget.
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
  }
  // Taken after the delay, so the next call measures the work of one whole turn without this wait.
  frameStart_ = SDL_GetPerformanceCounter();
}

void Window::Run(engine::Runtime& runtime, float fixedDelta) {
  auto previous = std::move(runtime.onRender);
  runtime.onRender = [this, &runtime] { Render(runtime); };
  // Clearing both clocks keeps time spent before the loop, such as loading, out of the first step
  // and the first wait.
  lastPump_ = 0;
  frameStart_ = 0;
#ifdef __EMSCRIPTEN__
  // The page's frame callback runs the loop; this call never returns.
  static struct {
    Window* window;
    engine::Runtime* runtime;
    float fixedDelta;
  } loop;
  // Static storage, because the browser calls back with this pointer long after this function's
  // stack frame is gone.
  loop = {this, &runtime, fixedDelta};
  // A rate of 0 leaves the timing to the browser's animation frames, and the final true keeps the
  // code after this call from running.
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto& l = *static_cast<decltype(loop)*>(arg);
        // The same choice as in the native loop below; the two have to stay in step.
        const bool more = l.fixedDelta > 0.0f ? l.window->PumpEvents(*l.runtime, l.fixedDelta)
                                              : l.window->PumpEvents(*l.runtime);
        if (!more) {
          emscripten_cancel_main_loop();
          return;
        }
        l.runtime->Frame(l.fixedDelta > 0.0f ? l.fixedDelta : l.window->lastDelta_);
      },
      &loop, 0, true);
#endif
  // Pumping comes before the frame, so the frame sees fresh input, and a stop request ends the
  // loop without running another frame. A fixed delta goes to both the key axes and the engine, so
  // neither depends on real time.
  while (fixedDelta > 0.0f ? PumpEvents(runtime, fixedDelta) : PumpEvents(runtime)) {
    WaitForFrame(runtime);
    runtime.Frame(fixedDelta > 0.0f ? fixedDelta : lastDelta_);
  }
  // Puts back the render hook that was set before; the one installed above captures this window
  // and must not outlive it.
  runtime.onRender = std::move(previous);
}

// Reads the resolve target rather than the window, whose back buffer is undefined after a swap. On
// false the output arguments are left untouched.
bool Window::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  if (!rendered_ || !resolveFbo_) return false;
  SDL_GL_MakeCurrent(window_, gl_);
  width = targetW_;
  height = targetH_;
  const size_t row = static_cast<size_t>(width) * 4;
  pixels_.resize(row * static_cast<size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL reads from the bottom row up.
  rgba.resize(pixels_.size());
  // Turns the rows over: in a picture 3 rows high, output row 0 comes from GL row 2 and output row
  // 2 from GL row 0.
  for (int y = 0; y < height; ++y)
    std::copy_n(pixels_.data() + static_cast<size_t>(height - 1 - y) * row, row, rgba.data() + static_cast<size_t>(y) * row);
  return true;
}

bool Window::SaveScreenshot(const std::string& pngPath) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    engine::Log::Error("Screenshot: no frame rendered yet");
    return false;
  }
  // The window has no use for alpha; keep the picture opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // Encoded in memory, then written through the game's one careful path.
  std::string png;
  // The encoder hands over the PNG in pieces, and `into` is the string that collects them. A
  // failed encoding therefore ends before the file is touched.
  auto append = [](void* into, void* data, int size) {
    static_cast<std::string*>(into)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4)) {
    engine::Log::Error("Screenshot: cannot encode " + engine::OneLine(pngPath));
    return false;
  }
  std::string error;
  if (engine::OutputFile::WriteWhole(pngPath, engine::kPngKind, png, error)) return true;
  engine::Log::Error("Screenshot: " + error);
  return false;
}

}  // namespace frontend

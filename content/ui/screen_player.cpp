/*
 * Plays a running game from a script and writes a transcript of what happens. Tap looks an object
 * up by path and clicks its centre; Click and RunFor advance the game through Frames, which
 * reports scene changes and new log lines. Failed expectations are written out and remembered in
 * one flag, so a script can carry on after them.
 */
#include "content/ui/screen_player.h"

#include <cstdio>
#include <ostream>

#include "engine/audio/audio_listener.h"
#include "engine/input/input.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace content {

namespace {

const char* ShadowName(engine::ShadowQuality q) {
  switch (q) {
    case engine::ShadowQuality::Disable: return "off";
    case engine::ShadowQuality::HardOnly: return "hard";
    case engine::ShadowQuality::All: return "hard+soft";
  }
  return "?";
}

}  // namespace

std::string Fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

// frameSeconds must be above zero, since RunFor divides by it.
ScreenPlayer::ScreenPlayer(engine::Runtime& runtime, std::ostream& out, float frameSeconds)
    : rt_(runtime), out_(out), input_(runtime.Service<engine::Input>()), frame_(frameSeconds) {}

void ScreenPlayer::Frames(int n) {
  for (int i = 0; i < n; ++i) {
    rt_.Frame(frame_);
    // Compared by name after each frame, so reloading the scene already shown prints nothing.
    if (rt_.ActiveScene().Name() != lastScene_) {
      lastScene_ = rt_.ActiveScene().Name();
      scenes_.push_back(lastScene_);
      // Log lines up to and including the switching frame come out ahead of the scene's own line.
      FlushLog();
      out_ << "  scene loaded: " << lastScene_ << "\n";
    }
  }
  FlushLog();
}

// Rounds to the nearest whole frame: 0.38 s at 0.1 s a frame is 3.8 + 0.5 = 4.3, so 4 frames.
void ScreenPlayer::RunFor(float seconds) { Frames(static_cast<int>(seconds / frame_ + 0.5f)); }

void ScreenPlayer::Click(engine::Vec2 at) {
  input_.SetPointer(at);
  input_.PressMouse(0);
  // Press and release each get a frame of their own, so the game runs once with the button down
  // and once with it up.
  Frames(1);
  input_.ReleaseMouse(0);
  Frames(1);
}

engine::SceneObject* ScreenPlayer::Find(std::string_view path) const { return rt_.ActiveScene().FindPath(path); }

engine::Vec2 ScreenPlayer::Centre(const engine::SceneObject& o) {
  const auto* rect = o.GetComponent<engine::RectTransform>();
  return rect ? rect->ScreenRect().Center() : engine::Vec2{};
}

bool ScreenPlayer::Tap(std::string_view path) {
  engine::SceneObject* o = Find(path);
  // A missing or hidden target counts as a failed expectation, and no frame is run.
  if (!o || !o->ActiveInHierarchy()) {
    Expect(false, "nothing to tap at " + std::string(path));
    return false;
  }
  Click(Centre(*o));
  return true;
}

std::string ScreenPlayer::TextAt(std::string_view path) const {
  engine::SceneObject* o = Find(path);
  const engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
  // Empty for a missing object, one without a Text, or a blank text alike; none of these marks a
  // failure.
  return t ? t->text : std::string();
}

void ScreenPlayer::PrintTexts() {
  std::vector<engine::Text*> texts;
  rt_.ActiveScene().FindObjectsOfType(texts);
  out_ << "  shows:";
  for (engine::Text* t : texts)
    if (!t->text.empty()) out_ << " [" << t->text << "]";
  out_ << "\n";
}

void ScreenPlayer::PrintEngine() {
  auto& q = rt_.Service<engine::QualitySettings>();
  out_ << "  time scale " << Fixed(rt_.GetTime().timeScale) << ", volume "
       << Fixed(rt_.Service<engine::AudioListener>().Volume()) << ", quality " << q.QualityLevel() << " ("
       << q.Names()[static_cast<size_t>(q.QualityLevel())] << "), shadows " << ShadowName(q.shadows)
       << " cascades " << q.shadowCascades << " distance " << Fixed(q.shadowDistance) << ", fog "
       << (rt_.Service<engine::RenderSettings>().fog ? "on" : "off") << "\n";
}

void ScreenPlayer::Step(std::string_view what) {
  // Pending log lines belong to the step before, so they go out ahead of the new heading.
  FlushLog();
  out_ << "\n" << what << "\n";
}

void ScreenPlayer::Expect(bool ok, std::string_view what) {
  if (ok) return;
  ok_ = false;
  out_ << "  UNEXPECTED: " << what << "\n";
}

void ScreenPlayer::FlushLog() {
  const auto& lines = capture_.Lines();
  // logged_ keeps its place between calls, so each captured line is printed once.
  for (; logged_ < lines.size(); ++logged_)
    out_ << "  log " << (lines[logged_].level == engine::LogLevel::Error ? "error" : "info") << ": "
         << lines[logged_].text << "\n";
}

}  // namespace content

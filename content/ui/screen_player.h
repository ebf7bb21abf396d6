#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {
class SceneObject;
class Input;
class Runtime;
}  // namespace engine

namespace content {

// Plays the game's screens headless the way a player's fingers would: taps go
// through the input state the scene's event system reads, frames run at a fixed
// step, and what the screens show is printed as a player would read it.
class ScreenPlayer {
 public:
  ScreenPlayer(engine::Runtime& runtime, std::ostream& out, float frameSeconds = 1.0f / 60.0f);

  // Runs frames, noting each scene that loads ("  scene loaded: NAME") and the log.
  void Frames(int n);
  void RunFor(float seconds);
  // Runs frames until `done` holds or `seconds` of game time have passed; false on the time-out.
  template <class Fn>
  bool RunUntil(Fn done, float seconds) {
    const int frames = static_cast<int>(seconds / frame_ + 0.5f);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  // A mouse press and release at a screen point (1920 x 1080, y up).
  void Click(engine::Vec2 at);
  // Taps the centre of the active object at `path` in the active scene; false (with a
  // line) when there is none.
  bool Tap(std::string_view path);
  engine::SceneObject* Find(std::string_view path) const;
  static engine::Vec2 Centre(const engine::SceneObject& o);

  // The text of the label at `path`, "" when there is none.
  std::string TextAt(std::string_view path) const;
  // "  shows: [a] [b] ...": every label of the active scene that is on screen.
  void PrintTexts();
  // Time scale, listener volume, quality, shadows and fog as the engine holds them.
  void PrintEngine();

  void Step(std::string_view what);
  void Expect(bool ok, std::string_view what);
  bool Ok() const { return ok_; }
  const std::vector<std::string>& Scenes() const { return scenes_; }
  std::ostream& Out() { return out_; }
  engine::Runtime& GetRuntime() { return rt_; }

 private:
  void FlushLog();

  engine::Runtime& rt_;
  std::ostream& out_;
  engine::Input& input_;
  float frame_;
  engine::Log::Capture capture_;
  size_t logged_ = 0;
  std::string lastScene_;
  std::vector<std::string> scenes_;
  bool ok_ = true;
};

// "0.50": a setting as the printouts show it.
std::string Fixed(float v);

}  // namespace content

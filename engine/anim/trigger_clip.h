#pragma once
#include <string>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {

class Animator;

// A short clip that a named trigger of the animator on the same object plays, so a
// fired trigger is seen on screen and not only recorded. ShowThenHide shows `target`,
// pops it in and hides it again after `holdSeconds`; Pulse swells `target` and
// settles it back. A trigger fired while the clip plays starts it again. Game time.
class TriggerClip : public Component {
 public:
  enum class Kind { ShowThenHide, Pulse };

  std::string trigger = "show";
  Kind kind = Kind::ShowThenHide;
  Handle<SceneObject> target;  // none: the object's first child
  float popSeconds = 0.15f;   // the grow at the start (and the shrink at the end)
  float holdSeconds = 1.5f;   // ShowThenHide: fully shown this long
  float pulseScale = 1.25f;   // Pulse: the largest scale

  void OnCreate() override;
  void OnFrame() override;

  bool Playing() const { return playing_; }
  // How often the clip started.
  int PlayCount() const { return plays_; }

 private:
  SceneObject* Target() const;
  void Apply(float scale);
  Handle<Animator> animator_;
  Vec3 baseScale_{1.0f, 1.0f, 1.0f};
  bool haveBase_ = false;
  bool playing_ = false;
  float t_ = 0.0f;
  int plays_ = 0;
};

}  // namespace engine

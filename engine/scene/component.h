#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/scene/message.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Runtime;
class Collider;
struct Collision;
class Gizmos;

// Base of every behaviour. The runtime calls the hooks in the frame order of
// docs/ARCHITECTURE.md; all of them are empty here.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& GetSceneObject() const { return *sceneObject_; }
  Transform& GetTransform() const;
  Runtime& GetRuntime() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, created, not destroyed, and its object active in the hierarchy.
  bool IsEnabledInScene() const;

  // Hooks.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnAfterFrame() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnEditorDraw(Gizmos& /*gizmos*/) {}
  virtual void OnEditorDrawSelected(Gizmos& /*gizmos*/) {}
  virtual void OnDestroy() {}

  // A message sent by name; return true when this component has a handler of that name.
  virtual bool OnMessage(std::string_view /*name*/, MessageArg /*arg*/) { return false; }

  // Timed routines, owned by this component.
  void StartRoutine(RoutineName name, Routine routine);
  void StopRoutine(std::string_view name);
  void StopAllRoutines();
  int RunningRoutines(std::string_view name) const;

  // The per-frame hooks a component type overrides (public, as here). The
  // runtime calls only those: most components (colliders, renderers, ...) have none.
  enum Hooks : uint8_t { kFrameHook = 1, kPhysicsStepHook = 2, kAfterFrameHook = 4 };
  template <class T>
  static constexpr uint8_t HooksOf() {
    uint8_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), decltype(&Component::OnFrame)>) hooks |= kFrameHook;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), decltype(&Component::OnPhysicsStep)>)
      hooks |= kPhysicsStepHook;
    if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), decltype(&Component::OnAfterFrame)>)
      hooks |= kAfterFrameHook;
    return hooks;
  }

  // Runtime bookkeeping.
  bool Created() const { return created_; }
  bool HadFirstFrame() const { return hadFirstFrame_; }
  bool Destroyed() const { return destroyed_; }

 private:
  friend class SceneObject;
  friend class Runtime;
  SceneObject* sceneObject_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool hadFirstFrame_ = false;
  bool destroyed_ = false;
  bool enableSent_ = false;  // OnEnable delivered without a matching OnDisable
  size_t slot_ = 0;          // index in the runtime's component list
  uint8_t hooks_ = kFrameHook | kPhysicsStepHook | kAfterFrameHook;  // set by AddComponent
};

}  // namespace engine

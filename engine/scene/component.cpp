/*
 * Reaches the runtime through the component's object and that object's scene, and passes enable
 * changes and timed routines on to it.
 */
#include "engine/scene/component.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"

namespace engine {

Transform& Component::GetTransform() const { return sceneObject_->GetTransform(); }

Runtime& Component::GetRuntime() const { return sceneObject_->GetScene().GetRuntime(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the runtime is told, so the callback sees the new state. A component without an
  // object just keeps the flag.
  enabled_ = enabled;
  if (sceneObject_) GetRuntime().OnComponentEnabledChanged(*this);
}

bool Component::IsEnabledInScene() const {
  // The object pointer is tested before it is followed, so an unattached component simply reads as
  // not enabled.
  return enabled_ && created_ && !destroyed_ && sceneObject_ && sceneObject_->ActiveInHierarchy();
}

void Component::StartRoutine(RoutineName name, Routine routine) {
  // A routine started on an inactive object never runs, as on any engine of this kind.
  if (destroyed_ || !sceneObject_->ActiveInHierarchy()) return;
  GetRuntime().Routines().Start(*this, name, std::move(routine));
}

void Component::StopRoutine(std::string_view name) { GetRuntime().Routines().Stop(*this, name); }

void Component::StopAllRoutines() { GetRuntime().Routines().StopAll(*this); }

int Component::RunningRoutines(std::string_view name) const {
  return sceneObject_ ? GetRuntime().Routines().Running(*this, name) : 0;
}

}  // namespace engine

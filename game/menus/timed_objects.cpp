/*
 * Delays take two forms: the first two components wait in a routine begun by a start hook, while
 * the third hands its delay to the runtime's Destroy.
 */
#include "game/menus/timed_objects.h"

#include "engine/scene/runtime.h"

namespace game {

void activeSceneObject::OnFirstFrame() { StartRoutine("startToShow", startToShow()); }

engine::Routine activeSceneObject::startToShow() {
  co_await engine::WaitSeconds{time};
  // Tested after the wait, as the object may have gone meanwhile.
  if (timerobject) timerobject->SetActive(true);
}

void DisableAfterXSecondsV1::OnCreate() { StartRoutine("Disable", Disable()); }

engine::Routine DisableAfterXSecondsV1::Disable() {
  co_await engine::WaitSeconds{lifeTime};
  GetSceneObject().SetActive(false);
}

void DestroyAfterVESK::OnFirstFrame() { GetRuntime().Destroy(GetSceneObject(), destroyAfter); }

void DestroyMobileControl::OnFirstFrame() {
  if (onMobileToDestroy) GetRuntime().Destroy(*onMobileToDestroy);
}

}  // namespace game

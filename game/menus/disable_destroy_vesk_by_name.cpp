#include "game/menus/disable_destroy_vesk_by_name.h"

#include "engine/scene/runtime.h"

namespace game {

namespace {
void Hide(const engine::Handle<engine::SceneObject>& object) {
  if (object) object->SetActive(false);
}
}  // namespace

// A name search every frame is the point: these objects may be switched on by
// anything at any time and must go again at once.
void DisableDestroyVeskByName::OnFrame() {
  engine::Runtime& rt = GetRuntime();
  xbreak = rt.FindActive(kBreakName);
  race = rt.FindActive(kRaceName);
  SkipButton = rt.FindActive(kSkipButtonName);
  Handlez = rt.FindActive(kHandleName);
  Hide(race);
  Hide(xbreak);
  Hide(SkipButton);
  Hide(Handlez);
}

}  // namespace game

#pragma once
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace game {

// The pause screen's options: every setting is stored as it changes and
// re-applied from the store when the panel's scene starts.
class PauseMenuScr : public engine::Component {
 public:
  // Seconds between the exit button and the load of scene-list entry 1.
  static constexpr float kExitDelaySeconds = 7.0f;
  static constexpr int kExitSceneIndex = 1;

  engine::Handle<engine::SceneObject> PanelOptions;
  engine::Handle<engine::Slider> audioslider;
  engine::Handle<engine::Slider> mousesenseslider;
  engine::Handle<engine::Dropdown> dropdownquality;
  engine::Handle<engine::AudioSource> audioforplayclip;
  engine::Handle<engine::Toggle> shadowstoggle;
  engine::Handle<engine::Toggle> fogtoggle;

  void OnFirstFrame() override;

  void mousesenschanged();
  void DropDownChange();
  void AdjustVolume();
  void ShadowsChangedboolean();
  void FogChangedboolean();
  void ContinueF();
  void OptionsF();
  void CloseOptionsF();
  void SaveProgressF();
  void GameExitF();

  engine::Routine talvoisscared();
};

}  // namespace game

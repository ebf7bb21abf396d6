/*
 * Ties the option widgets to the audio, quality and fog settings and to the stored progress. On
 * the first frame the stored values go into the widgets, then the change handlers read them back,
 * apply them and store them, so loading and changing a setting share one path. Leaving is
 * separate: a routine counts the exit, waits, then loads another scene. Unassigned widgets are
 * skipped.
 */
#include "game/menus/pause_menu_scr.h"

#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/scene/runtime.h"
#include "game/state/progress_keys.h"

namespace game {

void PauseMenuScr::OnFirstFrame() {
  const float sens = progress::Get(keys::SensX);
  const float vol = progress::Get(keys::VolumenMaster);
  const int q = progress::Get(keys::QualitySettingsS);
  const std::string sh = progress::Get(keys::ShadowsS);
  const std::string fog = progress::Get(keys::Fogs);

  // The widgets clamp what they are given; the clamped value is what gets applied and stored.
  if (mousesenseslider) {
    mousesenseslider->SetValue(sens);
    // Called directly, so the value is processed whether or not SetValue notifies listeners.
    mousesenschanged();
  }
  // Quality first: its own shadow settings are then overridden by the stored shadow choice.
  if (dropdownquality) {
    dropdownquality->SetValue(q);
    DropDownChange();
  }
  if (audioslider) {
    audioslider->SetValue(vol);
    AdjustVolume();
  }
  if (shadowstoggle) {
    // Text matching neither constant leaves the toggle, the shadow settings and the stored value
    // untouched; fog below follows the same rule.
    if (sh == keys::kShadowsOn) {
      shadowstoggle->SetIsOn(true);
      ShadowsChangedboolean();
    } else if (sh == keys::kShadowsOff) {
      shadowstoggle->SetIsOn(false);
      ShadowsChangedboolean();
    }
  }
  if (fogtoggle) {
    if (fog == keys::kFogOn) {
      fogtoggle->SetIsOn(true);
      FogChangedboolean();
    } else if (fog == keys::kFogOff) {
      fogtoggle->SetIsOn(false);
      FogChangedboolean();
    }
  }
}

void PauseMenuScr::mousesenschanged() {
  if (!mousesenseslider) return;
  progress::Set(keys::SensX, mousesenseslider->Value());
}

void PauseMenuScr::DropDownChange() {
  if (!dropdownquality) return;
  const int index = dropdownquality->Value();
  GetRuntime().Service<engine::QualitySettings>().SetQualityLevel(index, true);
  progress::Set(keys::QualitySettingsS, index);
}

void PauseMenuScr::AdjustVolume() {
  if (!audioslider) return;
  const float value = audioslider->Value();
  GetRuntime().Service<engine::AudioListener>().SetVolume(value);
  progress::Set(keys::VolumenMaster, value);
}

void PauseMenuScr::ShadowsChangedboolean() {
  if (!shadowstoggle) return;
  auto& quality = GetRuntime().Service<engine::QualitySettings>();
  if (shadowstoggle->IsOn()) {
    // The off branch overwrites these same fields, so switching on must set every one of them
    // again; a field added to one branch belongs in both.
    quality.shadows = engine::ShadowQuality::All;
    quality.shadowCascades = 1;
    quality.shadowDistance = 15.0f;
    quality.shadowNearPlaneOffset = 2.0f;
    quality.shadowCascade2Split = 0.33333334f;
    quality.shadowCascade4Split = engine::Vec3(0.06666667f, 0.2f, 0.46666667f);
    progress::Set(keys::ShadowsS, keys::kShadowsOn);
  } else {
    quality.shadows = engine::ShadowQuality::Disable;
    quality.shadowCascades = 0;
    quality.shadowDistance = 0.0f;
    quality.shadowNearPlaneOffset = 0.0f;
    quality.shadowCascade2Split = 0.0f;
    quality.shadowCascade4Split = engine::Vec3(0.0f, 0.0f, 0.0f);
    progress::Set(keys::ShadowsS, keys::kShadowsOff);
  }
}

void PauseMenuScr::FogChangedboolean() {
  if (!fogtoggle) return;
  const bool on = fogtoggle->IsOn();
  GetRuntime().Service<engine::RenderSettings>().fog = on;
  progress::Set(keys::Fogs, on ? keys::kFogOn : keys::kFogOff);
}

void PauseMenuScr::ContinueF() {}

void PauseMenuScr::OptionsF() {
  if (PanelOptions) PanelOptions->SetActive(true);
}

void PauseMenuScr::CloseOptionsF() {
  if (PanelOptions) PanelOptions->SetActive(false);
}

// Every setting is stored the moment it changes; nothing is left to save.
void PauseMenuScr::SaveProgressF() {}

void PauseMenuScr::GameExitF() {
  // The routine lives on this component and does the scene load itself, after its wait.
  StartRoutine("talvoisscared", talvoisscared());
  // The wait counts game time, so it must not stay frozen by a pause.
  GetRuntime().GetTime().timeScale = 1.0f;
}

// Keeps a running count of exits: with no stored key it writes 1, and a stored 2 becomes 3. The
// count is written before the wait, so it is already recorded if the routine never reaches the
// scene load.
engine::Routine PauseMenuScr::talvoisscared() {
  engine::Store& store = progress::Store();
  int count = 1;
  // HasKey decides the first exit, so the key's default value never enters the count.
  if (store.HasKey(keys::ScaredExit.name)) count = progress::Get(keys::ScaredExit) + 1;
  store.DeleteKey(keys::ScaredExit.name);
  progress::Set(keys::ScaredExit, count);
  co_await engine::WaitSeconds{kExitDelaySeconds};
  GetRuntime().LoadScene(kExitSceneIndex);
}

}  // namespace game

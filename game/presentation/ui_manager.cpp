/*
 * Runs the start lamps and the on-screen readings of a race. A chain of four routines, each
 * starting the next, steps through the lamps and at its end releases the cars. OnFrame copies the
 * first car's readings into the labels, works out the place once running is set, and opens the
 * final menu when the lap count passes totalLaps. The vectors car and the array carControl share
 * one index per car.
 */
#include "game/presentation/ui_manager.h"

#include <algorithm>

#include <cstdio>

#include "engine/app/application.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_setters.h"
#include "game/race/track_manager.h"
#include "game/vehicles/car_engine.h"

namespace game {

namespace {

// Seconds before the first lamp. With waitTime at 2 the cars go 5 + 3 * 2 = 11 seconds after the
// sequence starts.
constexpr float kFirstLampDelay = 5.0f;
constexpr const char* kDriverCamera = "Driver Camera";

// Labels are rewritten every frame: format into the label's own buffer so a
// running race allocates nothing.
template <class... Args>
void SetText(const engine::Handle<engine::Text>& label, const char* format, Args... args) {
  if (!label) return;
  // snprintf cuts a longer text to 31 characters plus the terminator, so the buffer cannot
  // overrun.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, args...);
  label->text.assign(buffer);
}

}  // namespace

// Any place outside 1 to 3 gets the 4th-place text.
const char* UiManager::FinalSentence(int place) {
  switch (place) {
    case 1: return "You finished 1st.";
    case 2: return "You finished 2nd.";
    case 3: return "You finished 3rd.";
    default: return "You finished 4th.";
  }
}

void UiManager::OnCreate() {
  // A menu instance that is already set is kept; the template is used only when there is none.
  if (!instMenuUi && prefabMenu) instMenuUi = &GetRuntime().Instantiate(*prefabMenu);
  Show(speedometer, false);
  Show(interiorLow, true);
  Show(interiorHi, false);
  running = false;
  if (txtCamName) txtCamName->text = "Change camera";
  for (size_t k = 0; k < car.size(); ++k) {
    CarEngine* c = car[k].Get();
    if (!c) continue;
    // The car is held from here until ReleaseCars sets the flag.
    c->_start = false;
    // Cars past the last carControl slot are held and released like the others but get no tracker.
    if (k < carControl.size()) carControl[k] = c->GetSceneObject().GetComponent<TrackManager>();
  }
  StartSequence();
  if (rendStartLight) rendStartLight->material = lightTextureR;
  for (int k = 0; k < 3 && k < static_cast<int>(startLights.size()); ++k) Show(startLights[k], false);
}

void UiManager::StartSequence() { StartRoutine("StartWait", StartWait(0.0f)); }

engine::Routine UiManager::StartWait(float /*wait*/) {
  co_await engine::WaitSeconds{kFirstLampDelay};
  if (!startLights.empty()) Show(startLights[0], true);
  StartRoutine("Lamp01Wait", Lamp01Wait());
}

engine::Routine UiManager::Lamp01Wait() {
  co_await engine::WaitSeconds{waitTime};
  // A list too short for this stage only skips the lamp change; the waits and the release still
  // follow.
  if (startLights.size() > 1) {
    Show(startLights[0], false);
    Show(startLights[1], true);
  }
  StartRoutine("Lamp02Wait", Lamp02Wait());
}

engine::Routine UiManager::Lamp02Wait() {
  co_await engine::WaitSeconds{waitTime};
  if (startLights.size() > 2) {
    Show(startLights[0], false);
    Show(startLights[1], false);
    Show(startLights[2], true);
  }
  StartRoutine("Lamp03Wait", Lamp03Wait());
}

engine::Routine UiManager::Lamp03Wait() {
  co_await engine::WaitSeconds{waitTime};
  if (rendStartLight) rendStartLight->material = lightTextureG;
  ReleaseCars();
}

void UiManager::ReleaseCars() {
  // From here on OnFrame also calls Posicao, so the place is first worked out after a release.
  running = true;
  for (auto& c : car)
    if (c) c->_start = true;
}

void UiManager::IniciaStartGird() {
  if (!cameras.empty()) Show(cameras[0], true);
  StartSequence();
  Show(btoCams, true);
  Show(speedometer, true);
  Show(interiorLow, true);
  Show(interiorHi, false);
}

void UiManager::OnFrame() {
  CarEngine* player = car.empty() ? nullptr : car[0].Get();
  if (player) {
    ShowSpeed(*player);
    const int gear = player->GetCurrentGear();
    // A gear number without a sprite leaves the last picture in place.
    if (imgGear && gear >= 0 && gear < static_cast<int>(sptGear.size())) imgGear->sprite = sptGear[gear];
    const float rpm = player->GetCurrentRPM();
    if (rpmSlider) rpmSlider->SetValue(rpm);
    SetText(txtRPMPainel, "%d", static_cast<int>(rpm));
  }
  if (running) Posicao();

  // carControl has a fixed size, so slot 0 exists even with no cars; its handle is then empty and
  // lap keeps its value.
  if (TrackManager* tracker = carControl[0].Get()) {
    // lap keeps the raw count, which the finish test below needs, while the label is capped: lap 4
    // of 3 shows 3.
    lap = tracker->CurrentLap();
    // Past the line of the last lap the race is done: the label shows the laps driven, not one more.
    SetText(txtLap, "%d", std::min(lap, std::max(totalLaps, 1)));
  }
  // Repeats every frame after the finish, so a race camera switched on later is hidden again.
  if (lap > totalLaps) {
    Show(btoCams, false);
    Show(finalMenu, true);
    Show(finalCam, true);
    for (auto& cam : cameras) Show(cam, false);
  }
}

void UiManager::ShowSpeed(const CarEngine& player) {
  const float mph = player.GetCurrentMPH();
  const float kph = player.GetCurrentKPH();
  // Negated so that two NaN speeds also show 000 instead of reaching the integer casts.
  if (!(mph > 0.0f || kph > 0.0f)) {
    if (txtSpeed) txtSpeed->text.assign("000");
    return;
  }
  if (player.speedTypeMPH) {
    const int n = static_cast<int>(mph);
    if (txtKm) txtKm->text.assign("mph");
    SetText(txtSpeed, "%d", n);
    SetText(txtSpeedPainel, "%d mph", n);
    return;
  }
  // Km/h shows three digits with leading zeros below 100.
  const int n = static_cast<int>(kph);
  if (txtKm) txtKm->text.assign("Km/h");
  // Testing the float agrees with the truncated number: 9.9 shows 009, 10.0 shows 010 and 130 gets
  // no zeros.
  const char* zeros = kph < 10.0f ? "00" : kph < 100.0f ? "0" : "";
  SetText(txtSpeed, "%s%d", zeros, n);
  SetText(txtSpeedPainel, "%s%d Km/h", zeros, n);
}

// The place is one more than the number of cars ahead of car 0: distances 50, 80, 20 and 60 make
// the player 3rd. A car without a tracker counts as distance 0.
void UiManager::Posicao() {
  auto progress = [this](int k) {
    const TrackManager* t = carControl[k].Get();
    return t ? t->_progressDistance : 0.0f;
  };
  const float d0 = progress(0);
  int place = 1;
  bool tied = false;
  for (int k = 1; k < kCars; ++k) {
    const float d = progress(k);
    // Only exactly equal distances tie, and one tie is enough to override the count.
    if (d == d0) tied = true;
    if (d > d0) ++place;
  }
  // A tie with the player counts as last, as on the grid before anyone moved.
  if (tied) place = 4;
  SetText(pos1, "%d", place);
  if (txtFinal) txtFinal->text.assign(FinalSentence(place));
}

void UiManager::NextCamera() {
  if (cameras.empty()) return;
  int index = currentActiveCam + 1;
  // Past the last camera the choice wraps to the first.
  if (index >= static_cast<int>(cameras.size())) index = 0;
  // Hide first, so two rigs are never live together.
  for (int k = 0; k < static_cast<int>(cameras.size()); ++k)
    if (k != index) Show(cameras[k], false);
  Show(cameras[index], true);
  currentActiveCam = index;
  engine::SceneObject* shown = cameras[index].Get();
  // The object's name alone decides this; an empty slot counts as an outside view and leaves the
  // name label as it was.
  const bool driver = shown && shown->Name() == kDriverCamera;
  if (txtCamName && shown) txtCamName->text = shown->Name();
  if (CarEngine* player = car.empty() ? nullptr : car[0].Get()) player->interiorActive = driver ? 1 : 0;
  Show(speedometer, !driver);
  Show(interiorLow, !driver);
  Show(interiorHi, driver);
}

void UiManager::SceneLoad() {
  engine::Runtime& rt = GetRuntime();
  // Loads the first loaded scene again by name; with none loaded there is nothing to restart.
  if (rt.LoadedSceneCount() > 0) rt.LoadScene(rt.LoadedScene(0).Name());
}

void UiManager::Quit() { GetRuntime().Service<engine::Application>().Quit(); }

}  // namespace game

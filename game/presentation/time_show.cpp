/*
 * Counts minutes, seconds and hundredths down in physics steps and raises a dialogue at the end.
 * Show doubles as the stop flag: while it is set no step counts, until ResetEvents clears it and
 * restores the default time.
 */
#include "game/presentation/time_show.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace game {

engine::Handle<TimeShow> TimeShow::instance;

namespace {
// Each runtime starts with no count-down timer.
[[maybe_unused]] const bool kTimeShowReset = engine::Runtime::ResetWithEachRuntime([] {
  TimeShow::instance.Reset();
});
}  // namespace

void TimeShow::OnFirstFrame() {
  if (instance) {
    engine::Log::Info("Desotyr Me");
    GetRuntime().Destroy(GetSceneObject());
    return;
  }
  started = true;
  GetRuntime().KeepAcrossLoads(GetSceneObject());
  instance = this;
}

void TimeShow::OnPhysicsStep() {
  if (Show) return;
  if (MiliSeconds <= 0.0f) {
    // Borrows from the next larger unit: 1:00 with no hundredths left becomes 0:59 with 100.
    if (Seconds <= 0.0f) {
      Minutes -= 1.0f;
      Seconds = 59.0f;
    } else {
      Seconds -= 1.0f;
    }
    MiliSeconds = 100.0f;
  }
  MiliSeconds -= 100.0f * GetRuntime().GetTime().deltaTime;
  // Hundredths are not tested. From 1:00 with 100 hundredths, one second leads to 0:59 and 59 more
  // to the end.
  if (Minutes <= 0.0f && Seconds <= 0.0f) ShowDialogue();
}

void TimeShow::ShowDialogue() {
  if (Dialogue && Dialogue->ActiveSelf()) return;
  Show = true;
  if (Dialogue) Dialogue->SetActive(true);
}

void TimeShow::HideDialogue() {
  if (Dialogue) Dialogue->SetActive(false);
  ResetEvents();
}

void TimeShow::ResetEvents() {
  Show = false;
  Minutes = DefaultMinutes;
  Seconds = DefaultSeconds;
  MiliSeconds = DefaultMiliseconds;
}

}  // namespace game

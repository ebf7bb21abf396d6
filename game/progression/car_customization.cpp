/*
 * Flushes the saved progress, waits briefly and then loads the requested scene.
 */
#include "game/progression/car_customization.h"

#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "game/state/progress_keys.h"

namespace game {

void CarCustomization::LoadLevel(std::string thelevel) {
  StartRoutine("LoadLevelWithSave", LoadLevelWithSave(std::move(thelevel)));
}

// The name is taken by value because the routine outlives its caller; a reference could dangle
// after the wait.
engine::Routine CarCustomization::LoadLevelWithSave(std::string levelToLoad) {
  progress::Store().Flush();
  engine::Log::Info("Saved progress flushed, loading " + levelToLoad);
  co_await engine::WaitSeconds{0.2f};
  engine::Runtime::Current().LoadScene(levelToLoad);
}

}  // namespace game

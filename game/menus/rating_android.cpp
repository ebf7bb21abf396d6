#include "game/menus/rating_android.h"

#include "engine/app/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/state/progress_keys.h"

namespace game {

void RatingAndroid::OnEnable() {
  if (progress::Get(keys::UserRating) != 0) GetSceneObject().SetActive(false);
}

void RatingAndroid::OkRateNow() {
  GetSceneObject().SetActive(false);
  // Fire and forget: whether the store page opened or not, the player is not asked again.
  GetRuntime().Service<engine::Application>().OpenURL(gameLink);
  progress::Set(keys::UserRating, 1);
}

void RatingAndroid::OkAskLater() { GetSceneObject().SetActive(false); }

void RatingAndroid::OkNeverAsk() {
  GetSceneObject().SetActive(false);
  progress::Set(keys::UserRating, 1);
}

}  // namespace game

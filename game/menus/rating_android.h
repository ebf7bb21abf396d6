#pragma once
#include <string>
#include <string_view>

#include "engine/scene/component.h"

// The game's app-details page in the store; a build may pass its own with
// -DDRIFT_STORE_PAGE_URL="...".
#ifndef DRIFT_STORE_PAGE_URL
#define DRIFT_STORE_PAGE_URL "https://play.google.com/store/apps/details?id=com.driftteam.driftrace"
#endif

namespace game {

inline constexpr std::string_view kStorePageUrl = DRIFT_STORE_PAGE_URL;

// The rate-the-game panel: shown on every enable until the player rates or
// declines for good.
class RatingAndroid : public engine::Component {
 public:
  RatingAndroid() : gameLink(kStorePageUrl) {}

  void OnEnable() override;

  void OkRateNow();
  void OkAskLater();
  void OkNeverAsk();

  const std::string& GameLink() const { return gameLink; }

 private:
  std::string gameLink;
};

}  // namespace game

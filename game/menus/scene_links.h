#pragma once
// Button targets that leave the current screen: a web link, a scene by name, quit.
#include <string>

#include "engine/scene/component.h"

namespace game {

class LinkMobile : public engine::Component {
 public:
  void moreGames(std::string url);
};

class LoadLevelBack : public engine::Component {
 public:
  void LoadLevel(std::string levelToLoad);
};

class LoadSceneManager : public engine::Component {
 public:
  void LoadSceneName(std::string scenename);
};

class ApplicationManager : public engine::Component {
 public:
  void Quit();
};

}  // namespace game

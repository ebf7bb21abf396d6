#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/menus/menu_pause.h"

namespace game {

// The menu panel holding the pause button: makes sure the scene can take UI
// input and offers restart, resume and quit.
class MainMenu : public engine::Component {
 public:
  engine::Handle<MenuPause> menuPause;

  void OnCreate() override;

  // Restores the pause state, then reloads the first loaded scene by its name.
  void SceneLoad();
  // The same restore as MenuPause::MenuOff; the toggle is left as it is.
  void Resume();
  void Quit();

 private:
  void RestorePause();
};

}  // namespace game

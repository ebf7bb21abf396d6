#include "game/menus/main_menu.h"

#include <string>

#include "engine/app/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/event_system.h"

namespace game {

void MainMenu::OnCreate() {
  menuPause = GetSceneObject().GetComponentInChildren<MenuPause>();

  engine::Runtime& rt = GetRuntime();
  if (rt.FindObjectOfType<engine::EventSystem>()) return;
  // Without an event system no button of the scene would ever be pressed.
  engine::Runtime::BuildScope scope(rt);
  engine::SceneObject& eventSystem = rt.CreateObject("EventSystem");
  eventSystem.AddComponent<engine::EventSystem>();
  eventSystem.AddComponent<engine::StandaloneInputModule>().forceModuleActive = true;
}

void MainMenu::RestorePause() {
  if (!menuPause) return;
  menuPause->MenuOff();
}

void MainMenu::SceneLoad() {
  RestorePause();
  engine::Runtime& rt = GetRuntime();
  // Copied: the load replaces the scene that owns the name.
  const std::string name = rt.LoadedScene(0).Name();
  rt.LoadScene(name);
}

void MainMenu::Resume() { RestorePause(); }

void MainMenu::Quit() { GetRuntime().Service<engine::Application>().Quit(); }

}  // namespace game

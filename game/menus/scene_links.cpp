#include "game/menus/scene_links.h"

#include "engine/app/application.h"
#include "engine/scene/runtime.h"

namespace game {

// The opener refuses anything that is not a plain http(s) address.
void LinkMobile::moreGames(std::string url) { GetRuntime().Service<engine::Application>().OpenURL(url); }

void LoadLevelBack::LoadLevel(std::string levelToLoad) { GetRuntime().LoadScene(levelToLoad); }

void LoadSceneManager::LoadSceneName(std::string scenename) { GetRuntime().LoadScene(scenename); }

void ApplicationManager::Quit() { GetRuntime().Service<engine::Application>().Quit(); }

}  // namespace game

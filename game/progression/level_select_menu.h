#pragma once
#include <memory>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "game/progression/level_so.h"

namespace engine {
class Button;
class SceneObject;
class Image;
class Text;
}  // namespace engine

namespace game {

// The level select screen: browses the level catalogue one level at a time, sells
// locked levels for XP, offers a lap count of 1 to 6 and starts the race of an open
// level through the four hand-over keys.
class LevelSelectMenu : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> holder;
  engine::Handle<engine::Image> largerImage;
  engine::Handle<engine::Image> smallerImage;
  engine::Handle<engine::Text> levelName;
  engine::Handle<engine::Text> pathLength;
  engine::Handle<engine::Text> buyBtnTxt;
  engine::Handle<engine::Text> xpTxt;
  engine::Handle<engine::Text> bestScore;
  engine::Handle<engine::Text> costTxt;  // rich text
  engine::Handle<engine::SceneObject> lockGO;
  engine::Handle<engine::Text> lapsNumber;
  engine::Handle<engine::Button> lapsRightBtn;
  engine::Handle<engine::Button> lapsLeftBtn;
  engine::Handle<engine::SceneObject> lapsHolder;
  engine::Handle<engine::Button> leftBtn;
  engine::Handle<engine::Button> rightBtn;
  std::vector<std::shared_ptr<const LevelSO>> levels;
  int current = 0;
  int laps = 0;
  std::vector<engine::Handle<engine::SceneObject>> toDisable;

  void OnCreate() override;

  void LoadMenu();
  void CloseMenu();
  void OnLeftButton();
  void OnRightButton();
  void AddLaps(int l);
  void OnBuyButton();
  void UpdateUI();

 private:
  bool IsLastIndex() const { return current + 1 >= static_cast<int>(levels.size()); }
  void Reshow();
  void SetLapButtons();
};

}  // namespace game

#pragma once
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game {

class r_MenuCostume;

// The character store: one character (a whole car and driver, a "head" in the
// store's words) shown at a time. The first is free, the others cost HeadPrices
// each; an owned character shown becomes the selected one.
class r_Character : public engine::Component {
 public:
  static constexpr float kPopupSeconds = 2.0f;

  engine::Handle<engine::Text> txtHead;
  engine::Handle<engine::Button> buyHead;
  engine::Handle<engine::Button> ChangeHeadRight;
  engine::Handle<engine::Button> ChangeHeadLeft;
  std::vector<engine::Handle<engine::Transform>> HeadParts;
  engine::Handle<engine::Transform> HeadParent;
  int HeadIndex = 0;
  int HeadPrices = 0;
  engine::Handle<engine::SceneObject> popupBuy;
  engine::Handle<engine::Text> txtPopupBuy;
  engine::Handle<engine::Text> txtRewardAmount;

  void OnCreate() override;
  void OnFirstFrame() override;

  void ChangeHead(bool right);
  void PurchaseItem();
  void PlayButton();
  void SetCash();
  int GetCash() const;
  void LoadSelected();
  void SaveSelected();
  void CheckUnlocked();
  std::vector<engine::Handle<engine::Transform>> GetParts(bool head) const;
  engine::Routine TriggerPopupText(std::string text);

 private:
  // The shown character's object, or null when the index is outside the list.
  engine::SceneObject* Shown() const;
  static r_MenuCostume* CostumeOf(const engine::SceneObject* character);
  void RefreshFirstCostumeCash();
  // The paint shop, if the scene has one, shows the shown car's paint.
  void ShowPaint(bool unlocked);
};

}  // namespace game

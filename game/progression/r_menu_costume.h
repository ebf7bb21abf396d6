#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/state/progress_keys.h"

namespace game {

// A character's identity and wardrobe: its name keys everything saved for it, and
// its head, body and legs slots each show one of their parts. With browse buttons
// it also drives the costume screen; SetCash() seeds a new player's XP balance.
class r_MenuCostume : public engine::Component {
 public:
  static constexpr int kDefaultCash = keys::kNewPlayerCash;
  static constexpr float kPopupSeconds = 1.0f;

  engine::Handle<engine::Button> buyHead, buyBody, buyLegs;
  engine::Handle<engine::Text> txtHead, txtBody, txtLegs;
  engine::Handle<engine::Button> ChangeHeadRight, ChangeHeadLeft;
  engine::Handle<engine::Button> ChangeBodyRight, ChangeBodyLeft;
  engine::Handle<engine::Button> ChangeLegsRight, ChangeLegsLeft;
  std::vector<engine::Handle<engine::Transform>> HeadParts, BodyParts, LegParts;
  engine::Handle<engine::Transform> HeadParent, BodyParent, LegsParent;
  int HeadIndex = 0, BodyIndex = 0, LegIndex = 0;
  std::string PlayerName = "Default";
  engine::Handle<engine::SceneObject> Canvas;
  engine::Handle<engine::Text> txtRewardAmount;
  int HeadPrices = 0, BodyPrices = 0, LegPrices = 0;
  engine::Handle<engine::SceneObject> popupBuy;
  engine::Handle<engine::Text> txtPopupBuy;
  int m_DefaultCash = kDefaultCash;

  void OnCreate() override;
  void OnFirstFrame() override;

  void SetCash();
  void LoadSelected();
  void ChangeHead(bool right);
  void ChangeBody(bool right);
  void ChangeLegs(bool right);
  void PurchaseItem(bool head, bool body, bool legs);
  void CheckUnlocked(bool head, bool body, bool legs);
  void SaveSelected(bool head, bool body, bool legs);
  std::vector<engine::Handle<engine::Transform>> GetParts(bool head, bool body, bool legs) const;
  void DisableUI(bool enabled);
  int GetCash() const;
  engine::Routine TriggerPopupText(std::string text);

 private:
  // The fields of one slot; the three slots follow one pattern.
  struct Slot {
    std::vector<engine::Handle<engine::Transform>>& parts;
    int& index;
    int price;
    engine::Handle<engine::Button>& buy;
    engine::Handle<engine::Text>& txt;
    std::string_view suffix;  // of the saved key
  };
  // Head first, then body, then legs: the first true flag picks the slot.
  Slot SlotOf(bool head, bool body, bool legs);
  // The stored value of the slot's key (its index falls back to 0 outside the parts).
  int LoadSlot(const Slot& slot);
  void ChangeSlot(const Slot& slot, bool right);
  void CheckSlot(const Slot& slot);
  void SaveSlot(const Slot& slot);
};

}  // namespace game

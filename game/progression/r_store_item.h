#pragma once
#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace game {

// Purchase record of one buyable scene object (a character or a costume part),
// added at run time by the menu that sells it. Ownership is kept per owner name.
class r_StoreItem : public engine::Component {
 public:
  std::string ItemName = "Default";
  int ItemPrice = 0;

  void CustomAwake(int itemPrice);
  std::string GetKey(std::string_view playerName) const;
  bool IsUnlocked(std::string_view playerName) const;
  // Takes the price from the stored balance; false (nothing changed) when
  // currentCash or the stored balance is below the price.
  bool Purchase(int currentCash, std::string_view playerName);
};

}  // namespace game

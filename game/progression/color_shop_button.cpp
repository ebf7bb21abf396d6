/*
 * Passes a click on the swatch to the current shop and draws the lock, mark and price it is given;
 * what counts as bought or equipped is decided by the caller of Init.
 */
#include "game/progression/color_shop_button.h"

#include <string>

#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progression/color_shop.h"

namespace game {

void ColorShopButton::OnCreate() {
  if (colorImg)
    if (auto* button = colorImg->GetSceneObject().GetComponent<engine::Button>())
      button->onClick.AddListener([self = engine::Handle<ColorShopButton>(this)] {
        // Tested at click time, because the listener belongs to the swatch's button, not to this
        // component.
        if (self) self->OnBtnClick();
      });
  if (costTxt) costTxt->text = std::to_string(cost);
}

void ColorShopButton::Init(bool bought, bool equipped) {
  if (lockedImg) lockedImg->SetActive(!bought);
  if (equippedImg) equippedImg->SetActive(equipped);
}

void ColorShopButton::OnBtnClick() {
  if (ColorShop* shop = ColorShop::instance.Get()) shop->OnClick(col);
}

engine::Color ColorShopButton::color() const { return colorImg ? colorImg->color : engine::Color::White(); }

}  // namespace game

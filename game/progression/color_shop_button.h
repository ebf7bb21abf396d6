#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
class Image;
class Text;
}  // namespace engine

namespace game {

// One paint colour of the paint shop: its swatch (which carries the button), price,
// lock overlay and equipped mark.
class ColorShopButton : public engine::Component {
 public:
  int cost = 0;
  engine::Handle<engine::Image> colorImg;
  engine::Handle<engine::SceneObject> lockedImg;
  engine::Handle<engine::SceneObject> equippedImg;
  engine::Handle<engine::Text> costTxt;
  int col = 0;  // its colour id (its place in the colour list), given by whoever builds the shop

  void OnCreate() override;
  void Init(bool bought, bool equipped);
  void OnBtnClick();
  // The paint colour: the swatch's colour.
  engine::Color color() const;
};

}  // namespace game

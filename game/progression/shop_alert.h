#pragma once
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

// The alert banner: a short message that the shops show through its animator.
class ShopAlert : public engine::Component {
 public:
  engine::Handle<engine::Animator> animator;  // of its own scene object, taken on create
  engine::Handle<engine::Text> txt;
  static engine::Handle<ShopAlert> instance;  // the banner created last

  void OnCreate() override;

  // Fires "show" and sets the message. Without a banner in the scene nothing shows.
  static void Alert(std::string_view msg);
};

}  // namespace game

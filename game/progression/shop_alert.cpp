#include "game/progression/shop_alert.h"

#include "engine/anim/animator.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"

namespace game {

engine::Handle<ShopAlert> ShopAlert::instance;

void ShopAlert::OnCreate() {
  instance = this;
  animator = GetGameObject().GetComponent<engine::Animator>();
}

void ShopAlert::Alert(std::string_view msg) {
  ShopAlert* a = instance.Get();
  if (!a) return;
  if (a->animator) a->animator->SetTrigger("show");
  if (a->txt) a->txt->text.assign(msg);
}

}  // namespace game

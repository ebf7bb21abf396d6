/*
 * Puts a shop's message on screen: the banner registers itself in a static handle on create, and
 * the static Alert() reaches it there, so callers need no reference to it.
 */
#include "game/progression/shop_alert.h"

#include "engine/anim/animator.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "engine/scene/runtime.h"

namespace game {

engine::Handle<ShopAlert> ShopAlert::instance;

namespace {
// Each runtime starts with no alert banner.
[[maybe_unused]] const bool kShopAlertReset = engine::Runtime::ResetWithEachRuntime([] {
  ShopAlert::instance.Reset();
});
}  // namespace

void ShopAlert::OnCreate() {
  instance = this;
  animator = GetSceneObject().GetComponent<engine::Animator>();
}

void ShopAlert::Alert(std::string_view msg) {
  ShopAlert* a = instance.Get();
  if (!a) return;
  // Animator and label are tested apart, so a banner with just one still uses it.
  if (a->animator) a->animator->SetTrigger("show");
  if (a->txt) a->txt->text.assign(msg);
}

}  // namespace game

/*
 * Builds the character store panel under a given parent and wires its widgets to the game
 * components that run it. BuildCharacterStore loads the roster, creates the r_Character component
 * and calls BuildCharacter for each entry, which in turn calls BuildSlot for head, body and legs.
 * Each character gets its own r_MenuCostume with its own buttons, price lines and popup, while the
 * XP label is shared by the store and all the costume menus. Characters, parts and popups start
 * inactive, and showing them is left to the components.
 */
#include "content/scenes/character_store_panel.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>

#include "content/scenes/race_scene.h"
#include "content/scenes/character_roster.h"
#include "content/ui/ui_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_2d.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "game/menus/scene_links.h"
#include "game/progression/car_customization.h"
#include "game/progression/r_character.h"
#include "game/progression/r_menu_costume.h"
#include "game/state/scene_names.h"
#include "game/menus/back_key.h"

namespace content {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Handle;
using engine::Vec2;

enum class SlotKind { Face, Head, Body, Legs };

// Where things sit, in the 1920 x 1080 reference screen (y up).
constexpr float kCentreX = 660.0f;
constexpr float kNameY = 940.0f, kPopupY = 320.0f;  // both popups show under the character
// Base heights of the three costume rows, 170 apart. The head part sits 25 above kHeadY and the
// face 35 below it, so a hat covers only the upper part of the face.
constexpr float kHeadY = 800.0f, kBodyY = 630.0f, kLegsY = 460.0f;
constexpr Color kButtonFace{0.16f, 0.19f, 0.27f, 1.0f};
constexpr Color kPanelFace{0.05f, 0.06f, 0.09f, 0.85f};

// A part's icon: a shape per slot in the part's colour with a dark rim, on clear.
std::shared_ptr<engine::Sprite> PartIcon(SlotKind slot, const std::string& name, Color color) {
  constexpr int kSize = 64;
  auto tex = std::make_shared<engine::Texture2D>("costume_" + name, kSize, kSize, true, Color::Clear());
  // The rim is the part's own colour at 45 percent brightness and full opacity.
  const Color rim(color.r * 0.45f, color.g * 0.45f, color.b * 0.45f, 1.0f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Maps pixel centres to -1..1 on both axes: column 0 gives about -0.984 and column 63 about
      // 0.984.
      const float u = (x + 0.5f) / kSize * 2.0f - 1.0f, v = (y + 0.5f) / kSize * 2.0f - 1.0f;
      float d = 0.0f;  // signed distance-like value: < 0 inside
      // Within a shape, fmax keeps only what lies inside both terms; fmin joins two shapes into
      // one.
      switch (slot) {
        case SlotKind::Face:
          d = std::hypot(u, v) - 0.9f;
          break;
        case SlotKind::Head:  // a dome with a brim
          // Adding 10 below v = -0.2 pushes the lower half of the circle far outside, which leaves
          // the dome. The brim is a box from v = -0.42 to -0.18, so it overlaps the dome's flat
          // edge and leaves no gap.
          d = std::fmin(std::hypot(u, v + 0.2f) - 0.8f + (v < -0.2f ? 10.0f : 0.0f),
                        std::fmax(std::fabs(u) - 0.95f, std::fabs(v + 0.3f) - 0.12f));
          break;
        case SlotKind::Body:  // a torso with short sleeves
          d = std::fmin(std::fmax(std::fabs(u) - 0.55f, std::fabs(v) - 0.9f),
                        std::fmax(std::fabs(u) - 0.95f, std::fabs(v - 0.55f) - 0.3f));
          break;
        case SlotKind::Legs:  // two legs under a waistband
          // Taking the absolute value of u twice mirrors one leg into two, covering 0.1 to 0.7 on
          // each side of the middle. The waistband spans v = 0.65 to 0.95 and closes the gap
          // between them at the top.
          d = std::fmin(std::fmax(std::fabs(std::fabs(u) - 0.4f) - 0.3f, std::fabs(v + 0.1f) - 0.85f),
                        std::fmax(std::fabs(u) - 0.7f, std::fabs(v - 0.8f) - 0.15f));
          break;
      }
      // Values from -0.08 up to 0 form the rim. For the face, a circle of radius 0.9, the fill
      // ends at 0.82 and the rim takes the rest; pixels outside stay clear.
      if (d < -0.08f) tex->SetPixel(x, y, color);
      else if (d < 0.0f) tex->SetPixel(x, y, rim);
    }
  return engine::Sprite::Create(tex, engine::Rect(0, 0, kSize, kSize), name);
}

SceneObject& Panel(engine::Scene& scene, const std::string& name, SceneObject& parent, Vec2 at, Vec2 size, Color face) {
  engine::Image& image = UiPanel(scene, name, &parent.GetTransform(), at, size, face);
  // These panels are decoration, so they must not catch clicks meant for the buttons.
  image.raycastTarget = false;
  return image.GetSceneObject();
}

engine::Text& TextLine(engine::Scene& scene, const std::string& name, SceneObject& parent, Vec2 at, Vec2 size,
                       const std::string& text, int fontSize) {
  return UiLabel(scene, name, &parent.GetTransform(), at, size, text, fontSize);
}

// Leave onClick empty for a button that is handed to a menu component through one of its fields;
// the browse and buy buttons are built that way.
engine::Button& FaceButton(engine::Scene& scene, const std::string& name, SceneObject& parent, Vec2 at,
                           const std::string& text, Vec2 size, std::function<void()> onClick = {}) {
  return UiButton(scene, name, &parent.GetTransform(), at, size, text, kButtonFace, std::move(onClick));
}

// The purchase popup: hidden until a purchase shows it.
SceneObject& Popup(engine::Scene& scene, SceneObject& parent, Vec2 at, engine::Handle<engine::Text>& text) {
  SceneObject& popup = Panel(scene, "PopupBuy", parent, at, {620.0f, 80.0f}, Color(0.1f, 0.1f, 0.1f, 0.9f));
  // Fills the caller's handle as well as building the label, so one call sets both the popup and
  // the text of a menu.
  text = &TextLine(scene, "Message", popup, at, {620.0f, 80.0f}, "", 30);
  popup.SetActive(false);
  return popup;
}

// One costume slot of a character: its parts (hidden until the menu shows one) and,
// on the costume canvas, its browse buttons, price line and buy button.
struct SlotWidgets {
  Handle<engine::Transform> parent;
  Handle<engine::Button> left, right, buy;
  Handle<engine::Text> price;
};

// Builds one costume row and returns handles to the pieces the costume menu needs. The parts hang
// under the character and the controls under the canvas, so hiding the canvas leaves the worn
// parts in view.
SlotWidgets BuildSlot(engine::Scene& scene, SceneObject& character, SceneObject& canvas, SlotKind kind,
                      const char* name, const std::vector<CostumePartSetup>& parts, float y, Vec2 size) {
  SlotWidgets w;
  SceneObject& holder = scene.CreateObject(name, &character.GetTransform());
  w.parent = &holder.GetTransform();
  for (const CostumePartSetup& p : parts) {
    // The face is white because the part's colour is already in the sprite's pixels.
    SceneObject& part = Panel(scene, p.name, holder, {kCentreX, y}, size, Color::White());
    part.GetComponent<engine::Image>()->sprite = PartIcon(kind, p.name, p.color);
    auto& look = part.AddComponent<engine::MeshRenderer>();
    look.material = engine::Material::Create(p.name);
    look.material->color = p.color;
    part.SetActive(false);
  }
  // The costume screen's controls of this slot; menus that dress each character
  // route their clicks to that character's costume menu.
  const std::string slot = name;
  std::string caption = slot;
  // toupper is undefined for negative values, and a plain char may be negative, hence the cast to
  // unsigned char first.
  for (char& ch : caption) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  TextLine(scene, slot + "Caption", canvas, {kCentreX - 460.0f, y}, {200.0f, 50.0f}, caption, 32);
  w.left = &FaceButton(scene, slot + "Left", canvas, {kCentreX - 260.0f, y}, "<", {90.0f, 90.0f});
  w.right = &FaceButton(scene, slot + "Right", canvas, {kCentreX + 260.0f, y}, ">", {90.0f, 90.0f});
  // The price sits 30 above the row's centre and the buy button 30 below it: the head row at 825
  // puts them at 855 and 795.
  w.price = &TextLine(scene, slot + "Price", canvas, {kCentreX + 470.0f, y + 30.0f}, {320.0f, 44.0f}, "", 28);
  w.buy = &FaceButton(scene, slot + "Buy", canvas, {kCentreX + 470.0f, y - 30.0f}, "BUY", {180.0f, 56.0f});
  return w;
}

// Creates one character with its costume menu, face, three slots and popup. The caller still has
// to set the menu's txtRewardAmount, because that label belongs to the store.
SceneObject& BuildCharacter(engine::Scene& scene, SceneObject& characters, const CharacterSetup& desc,
                           const CharacterRoster& roster) {
  SceneObject& character = scene.CreateObject(desc.name, &characters.GetTransform());
  character.SetActive(false);  // the store shows one at a time
  auto& menu = character.AddComponent<game::r_MenuCostume>();
  menu.PlayerName = desc.name;
  menu.HeadPrices = desc.headPrice;
  menu.BodyPrices = desc.bodyPrice;
  menu.LegPrices = desc.legsPrice;
  character.AddComponent<game::CarCustomization>().carMaterial = CharacterPaint(scene.GetRuntime(), desc.name);

  TextLine(scene, "NameTag", character, {kCentreX, kNameY}, {400.0f, 60.0f}, desc.name, 44);
  // Face and hands under the clothes; drawn first, so the parts cover them.
  SceneObject& face = Panel(scene, "Face", character, {kCentreX, kHeadY - 35.0f}, {100.0f, 100.0f}, Color::White());
  face.GetComponent<engine::Image>()->sprite = PartIcon(SlotKind::Face, desc.name + " Face", desc.skin);

  SceneObject& canvas = scene.CreateObject("Canvas", &character.GetTransform());
  menu.Canvas = &canvas;
  // The build order matters where parts overlap. The body spans 525 to 735 and the legs 375 to
  // 545, so the legs, built later, cover the lowest 20 of the body.
  SlotWidgets head =
      BuildSlot(scene, character, canvas, SlotKind::Head, "Head", roster.head, kHeadY + 25.0f, {170.0f, 130.0f});
  SlotWidgets body = BuildSlot(scene, character, canvas, SlotKind::Body, "Body", roster.body, kBodyY, {230.0f, 210.0f});
  SlotWidgets legs = BuildSlot(scene, character, canvas, SlotKind::Legs, "Legs", roster.legs, kLegsY, {190.0f, 170.0f});
  // The menu finds its widgets only through these fields, so a new control in SlotWidgets has to
  // be passed on here for all three slots.
  menu.HeadParent = head.parent;
  menu.BodyParent = body.parent;
  menu.LegsParent = legs.parent;
  menu.ChangeHeadLeft = head.left;
  menu.ChangeHeadRight = head.right;
  menu.ChangeBodyLeft = body.left;
  menu.ChangeBodyRight = body.right;
  menu.ChangeLegsLeft = legs.left;
  menu.ChangeLegsRight = legs.right;
  menu.buyHead = head.buy;
  menu.buyBody = body.buy;
  menu.buyLegs = legs.buy;
  menu.txtHead = head.price;
  menu.txtBody = body.price;
  menu.txtLegs = legs.price;
  // Popup writes menu.txtPopupBuy through its last argument, while its return value becomes
  // popupBuy.
  menu.popupBuy = &Popup(scene, canvas, {kCentreX, kPopupY}, menu.txtPopupBuy);
  return character;
}

}  // namespace

// Expects a parent that is already in a scene, as the scene and its resources are reached through
// it. The returned component belongs to the new "CharacterStore" object.
game::r_Character& BuildCharacterStore(SceneObject& parent, const CharacterStoreOptions& options) {
  engine::Scene& scene = parent.GetScene();
  const CharacterRoster roster = LoadCharacterRoster(scene.GetRuntime().GetResources());

  SceneObject& root = Panel(scene, "CharacterStore", parent, {kCentreX, 540.0f}, {1320.0f, 1060.0f}, kPanelFace);
  auto& store = root.AddComponent<game::r_Character>();
  // The PLAY click may come after the component is gone, so the lambda holds a handle and tests it
  // instead of keeping a reference.
  Handle<game::r_Character> s(store);
  // r_Character is used here with its head fields standing for the whole character: HeadPrices is
  // the character price, HeadParent holds the characters, and the ChangeHead buttons step through
  // them.
  store.HeadPrices = roster.characterPrice;

  TextLine(scene, "Title", root, {kCentreX, 1030.0f}, {360.0f, 50.0f}, "CHARACTER", 36);
  engine::Text& xp = TextLine(scene, "XP", root, {1180.0f, 1030.0f}, {260.0f, 50.0f}, "", 36);
  store.txtRewardAmount = &xp;

  SceneObject& characters = scene.CreateObject("Characters", &root.GetTransform());
  store.HeadParent = &characters.GetTransform();
  for (const CharacterSetup& desc : roster.characters) {
    // The roster has at least the built-in characters when its file is bad, so this loop needs no
    // empty case of its own.
    SceneObject& character = BuildCharacter(scene, characters, desc, roster);
    // Every costume menu refreshes the store's XP label, as the first one does after a purchase.
    character.GetComponent<game::r_MenuCostume>()->txtRewardAmount = &xp;
  }

  // Beside the name tag: they change the whole character, the rows below its parts.
  store.ChangeHeadLeft = &FaceButton(scene, "PreviousCharacter", root, {kCentreX - 300.0f, kNameY}, "<<", {120.0f, 80.0f});
  store.ChangeHeadRight = &FaceButton(scene, "NextCharacter", root, {kCentreX + 300.0f, kNameY}, ">>", {120.0f, 80.0f});
  store.txtHead = &TextLine(scene, "CharacterPrice", root, {kCentreX, 250.0f}, {460.0f, 50.0f}, "", 32);
  store.buyHead = &FaceButton(scene, "BuyCharacter", root, {kCentreX, 190.0f}, "BUY", {240.0f, 64.0f});
  store.popupBuy = &Popup(scene, root, {kCentreX, kPopupY}, store.txtPopupBuy);

  FaceButton(scene, "PlayButton", root, {kCentreX + 220.0f, 90.0f}, "PLAY", {280.0f, 90.0f}, [s] {
    if (s) s->PlayButton();
  });
  SceneObject& nav = scene.CreateObject("SceneLink", &root.GetTransform());
  auto& link = nav.AddComponent<game::LoadLevelBack>();
  // The target scene's name is copied into the click handler, since options is only a reference
  // and may be gone by the time of the click.
  engine::Button& navButton =
      FaceButton(scene, "NavButton", root, {kCentreX - 220.0f, 90.0f}, options.navLabel, {280.0f, 90.0f},
                 [l = Handle<game::LoadLevelBack>(link), sceneName = options.navScene] {
                   if (l) l->LoadLevel(sceneName);
                 });
  // Only a store that asks for it gets a BackTarget on this button; otherwise the button just
  // loads its scene when clicked.
  if (options.navGoesBack) navButton.GetSceneObject().AddComponent<game::BackTarget>();
  return store;
}

}  // namespace content

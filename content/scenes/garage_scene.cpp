/*
 * Lays out the garage on one 1920 x 1080 canvas: store on the left, paint shop and menu bar on the
 * right, and the level select, level grid and settings over them. Each helper creates its objects,
 * fills the fields of the game component that runs them and wires the buttons through handles, so
 * a click whose target is gone does nothing. Objects made later on the canvas lie over earlier
 * ones, which fixes the order of the calls. The list of garage panels is shared by the level
 * select, the level grid and the LEVELS button, which hide or restore the garage with it.
 */
#include "content/scenes/garage_scene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/art/game_art.h"
#include "content/cars/kit_car.h"
#include "content/scenes/character_store_panel.h"
#include "content/scenes/hud_surfaces.h"
#include "content/visuals/car_body.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "content/scenes/paint_colors.h"
#include "content/ui/settings_screen.h"
#include "content/ui/ui_builder.h"
#include "engine/anim/animator.h"
#include "engine/anim/trigger_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/menus/locked_look.h"
#include "game/menus/pause_menu_scr.h"
#include "game/presentation/turntable.h"
#include "game/menus/timed_objects.h"
#include "game/progression/car_customization.h"
#include "game/progression/color_shop.h"
#include "game/progression/color_shop_button.h"
#include "game/progression/level_manager_lock.h"
#include "game/progression/level_select_menu.h"
#include "game/progression/r_character.h"
#include "game/progression/random_color_manager.h"
#include "game/progression/shop_alert.h"
#include "game/state/scene_names.h"
#include "game/menus/back_key.h"

namespace content {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Handle;
using engine::Transform;
using engine::Vec2;

using namespace menu_colors;

// Where the showrooms stand in the garage's world (its screens are all overlay).
constexpr engine::Vec3 kShowroomAt{0.0f, -500.0f, 0.0f};

std::shared_ptr<engine::AudioClip> Clip(const char* name, float seconds) { return engine::AudioClip::Create(name, seconds); }

// Top right: the paint shop. Its first child is the colour panel, shown only for an owned car.
SceneObject& BuildPaintShop(engine::Scene& scene, Transform* canvas) {
  engine::Resources& res = scene.GetRuntime().GetResources();
  SceneObject& shopObject = UiRect(scene, "PaintShop", canvas, {1630, 625}, {540, 540});
  auto& shop = shopObject.AddComponent<game::ColorShop>();
  // The shops' sounds play while other screens hide the paint shop.
  auto& sound = scene.CreateObject("ShopSounds", canvas).AddComponent<engine::AudioSource>();
  sound.playWhenEnabled = false;
  shop.sound = sound;
  // No click of its own: every button of the game clicks through the scene's "UiClick",
  // so the level select's taps would otherwise click twice.
  shop.equipClip = Clip("paint_equip", 0.4f);
  shop.buyClip = Clip("shop_buy", 0.8f);
  shop.cantClip = Clip("shop_cant", 0.5f);

  engine::Image& panel = UiPanel(scene, "ColorPanel", &shopObject.GetTransform(), {1630, 625}, {540, 540}, kPanel);
  Transform* p = &panel.GetTransform();
  UiLabel(scene, "Title", p, {1630, 860}, {500, 50}, "PAINT", 40);
  // More colours than the grid holds: the arrows beside the title turn its pages.
  Handle<game::ColorShop> pages(shop);
  // Makes the click action for one arrow. The step and the handle are copied into the inner
  // function, so it stays valid after this builder returns.
  auto turn = [pages](int by) {
    return [pages, by] {
      if (game::ColorShop* s = pages.Get()) s->TurnPage(by);
    };
  };
  shop.previousPage = UiButton(scene, "PreviousPage", p, {1420, 860}, {70, 50}, "<", kButton, turn(-1)).GetSceneObject();
  shop.nextPage = UiButton(scene, "NextPage", p, {1840, 860}, {70, 50}, ">", kButton, turn(1)).GetSceneObject();
  SceneObject& grid = UiRect(scene, "Colors", p, {1630, 595}, {500, 440});
  auto& layout = grid.AddComponent<engine::GridLayout>();
  // Four columns fill the width: 4 x 115 + 3 x 13 = 499 of 500. Three rows take 3 x 130 + 2 x 14 =
  // 418 of 440, so twelve cells fit; a fourth row would need 562.
  layout.columns = 4;
  layout.cellSize = {115, 130};
  layout.spacing = {13, 14};

  const auto colors = LoadPaintColors(res);
  for (const PaintColor& c : colors) {
    // Cells are built around the origin and the grid layout places them. Their children use the
    // same frame: the lock at {0, 15} is centred on the swatch, and the tick at {32, -17} sits 32
    // right of and 32 below its centre.
    SceneObject& cell = UiRect(scene, "Color" + std::to_string(c.id), &grid.GetTransform(), {0, 0}, {115, 130});
    auto& button = cell.AddComponent<game::ColorShopButton>();
    button.col = c.id;
    button.cost = c.cost;
    Transform* t = &cell.GetTransform();
    engine::Image& swatch = UiPanel(scene, "Swatch", t, {0, 15}, {100, 100}, c.color, res.LoadSprite(kSwatchSprite));
    swatch.GetSceneObject().AddComponent<engine::Button>();
    button.colorImg = swatch;
    engine::Image& lock = UiPanel(scene, "Locked", &swatch.GetTransform(), {0, 15}, {56, 56},
                                  Color(1, 1, 1, 0.95f), res.LoadSprite(kLockSprite));
    // The lock and the tick lie over the swatch, which carries the button, so neither may catch
    // the tap meant for it.
    lock.raycastTarget = false;
    button.lockedImg = lock.GetSceneObject();
    engine::Image& tick = UiPanel(scene, "Equipped", &swatch.GetTransform(), {32, -17}, {40, 40}, Color::White(),
                                  res.LoadSprite(kTickSprite));
    tick.raycastTarget = false;
    tick.GetSceneObject().SetActive(false);
    button.equippedImg = tick.GetSceneObject();
    // Written now: a cell on a page not shown yet is created only when its page is.
    button.costTxt = UiLabel(scene, "Cost", t, {0, -52}, {115, 26}, std::to_string(c.cost), 22);
  }
  return shopObject;
}

// The alert banner: hidden until a shop fires "show", then up for a moment.
void BuildAlertBanner(engine::Scene& scene, Transform* canvas) {
  SceneObject& alert = UiRect(scene, "ShopAlert", canvas, {960, 990}, {700, 80});
  alert.AddComponent<engine::Animator>();
  auto& banner = alert.AddComponent<game::ShopAlert>();
  auto& clip = alert.AddComponent<engine::TriggerClip>();
  clip.holdSeconds = 1.6f;
  engine::Image& back = UiPanel(scene, "Banner", &alert.GetTransform(), {960, 990}, {700, 80}, Color(0.95f, 0.75f, 0.1f, 1));
  // Taps pass through the banner to whatever screen lies below it while it is up.
  back.raycastTarget = false;
  auto& text = UiLabel(scene, "Message", &back.GetTransform(), {960, 990}, {680, 70}, "", 40);
  text.color = Color(0.08f, 0.08f, 0.1f, 1);
  banner.txt = text;
}

// Makes a button whose click runs `call` on the level select. The click holds a handle instead of
// a reference, so it does nothing once the menu is gone. `call` is copied and runs long after the
// builder has returned, so it must not capture the builder's locals by reference.
template <class Fn>
engine::Button& Action(engine::Scene& scene, const std::string& name, Transform* parent, Vec2 at, Vec2 size,
                       const std::string& caption, Color color, Handle<game::LevelSelectMenu> menu, Fn call) {
  return UiButton(scene, name, parent, at, size, caption, color, [menu, call] {
    if (game::LevelSelectMenu* m = menu.Get()) call(*m);
  });
}

// The level select screen over the whole garage; `holder` starts hidden.
game::LevelSelectMenu& BuildLevelSelect(engine::Scene& scene, Transform* canvas) {
  engine::Resources& res = scene.GetRuntime().GetResources();
  SceneObject& root = scene.CreateObject("LevelSelect", canvas);
  // The component sits on the root, one level above the holder that is hidden. Putting the screen
  // away therefore leaves the menu's own object active.
  auto& menu = root.AddComponent<game::LevelSelectMenu>();
  Handle<game::LevelSelectMenu> m(menu);

  engine::Image& holder = UiPanel(scene, "Holder", &root.GetTransform(), {960, 540}, {1920, 1080}, Color(0.05f, 0.06f, 0.09f, 0.97f));
  Transform* h = &holder.GetTransform();
  menu.holder = holder.GetSceneObject();
  UiLabel(scene, "Title", h, {960, 1010}, {800, 60}, "SELECT TRACK", 48);
  menu.largerImage = UiPanel(scene, "LargerImage", h, {760, 600}, {960, 540}, Color::White());
  // The shade covers the large picture exactly, and the padlock and the cost are its children, so
  // switching this one object shows or hides all three.
  engine::Image& lock = UiPanel(scene, "Lock", h, {760, 600}, {960, 540}, Color(0, 0, 0, 0.55f));
  menu.lockGO = lock.GetSceneObject();
  UiPanel(scene, "LockIcon", &lock.GetTransform(), {760, 640}, {160, 160}, Color::White(), res.LoadSprite(kLockSprite));
  engine::Text& cost = UiLabel(scene, "Cost", &lock.GetTransform(), {760, 510}, {600, 60}, "", 44);
  cost.richText = true;
  menu.costTxt = cost;
  menu.smallerImage = UiPanel(scene, "SmallerImage", h, {1530, 790}, {384, 216}, Color::White());
  menu.levelName = UiLabel(scene, "LevelName", h, {1530, 630}, {560, 60}, "", 44);
  menu.pathLength = UiLabel(scene, "PathLength", h, {1530, 570}, {560, 44}, "", 30);
  UiLabel(scene, "BestCaption", h, {1430, 510}, {200, 40}, "BEST", 26);
  menu.bestScore = UiLabel(scene, "BestScore", h, {1630, 510}, {260, 40}, "", 30);
  menu.xpTxt = UiLabel(scene, "XP", h, {1700, 1010}, {380, 50}, "", 36);

  SceneObject& laps = UiRect(scene, "Laps", h, {1530, 410}, {420, 80});
  menu.lapsHolder = laps;
  Transform* l = &laps.GetTransform();
  UiLabel(scene, "LapsCaption", l, {1530, 460}, {300, 36}, "LAPS", 26);
  menu.lapsLeftBtn = Action(scene, "LapsLeft", l, {1410, 400}, {80, 70}, "-", kButton, m,
                            [](game::LevelSelectMenu& s) { s.AddLaps(-1); });
  menu.lapsNumber = UiLabel(scene, "LapsNumber", l, {1530, 400}, {120, 70}, "", 48);
  menu.lapsRightBtn = Action(scene, "LapsRight", l, {1650, 400}, {80, 70}, "+", kButton, m,
                             [](game::LevelSelectMenu& s) { s.AddLaps(1); });

  // The large picture spans x 280 to 1240. The arrows, 90 wide at 190 and 1330, stand 45 units
  // clear of it on either side.
  menu.leftBtn = Action(scene, "Previous", h, {190, 600}, {90, 140}, "<", kButton, m,
                        [](game::LevelSelectMenu& s) { s.OnLeftButton(); });
  menu.rightBtn = Action(scene, "Next", h, {1330, 600}, {90, 140}, ">", kButton, m,
                         [](game::LevelSelectMenu& s) { s.OnRightButton(); });
  engine::Button& buy = Action(scene, "BuyButton", h, {1530, 240}, {360, 100}, "", kGo, m,
                               [](game::LevelSelectMenu& s) { s.OnBuyButton(); });
  // The button is made with an empty caption and its text handed to the menu to fill. This relies
  // on UiButton naming its caption child "Label": the result of Find is used unchecked.
  menu.buyBtnTxt = buy.GetTransform().Find("Label")->GetSceneObject().GetComponent<engine::Text>();
  Action(scene, "CloseButton", h, {760, 190}, {300, 90}, "BACK", kDim, m,
         [](game::LevelSelectMenu& s) { s.CloseMenu(); })
      .GetSceneObject()
      .AddComponent<game::BackTarget>();
  // Hidden only after every field of the menu has been filled.
  holder.GetSceneObject().SetActive(false);
  return menu;
}

// The grid of 80 level buttons; a button opens the level select on that level.
SceneObject& BuildUnlockGrid(engine::Scene& scene, Transform* canvas, Handle<game::LevelSelectMenu> menu,
                            std::vector<Handle<SceneObject>>& garagePanels) {
  engine::Image& screen = UiPanel(scene, "LevelGrid", canvas, {960, 540}, {1920, 1080}, Color(0.05f, 0.06f, 0.09f, 0.97f));
  Transform* s = &screen.GetTransform();
  auto& lock = screen.GetSceneObject().AddComponent<game::LevelManagerLock>();
  UiLabel(scene, "Title", s, {960, 1010}, {800, 60}, "LEVELS", 48);
  SceneObject& grid = UiRect(scene, "Buttons", s, {960, 540}, {1520, 760});
  auto& layout = grid.AddComponent<engine::GridLayout>();
  // Ten columns take 10 x 140 + 9 x 12 = 1508 of 1520, and the 80 buttons' eight rows take 8 x 84
  // + 7 x 12 = 756 of 760. Larger cells or more buttons would overflow the rectangle.
  layout.columns = 10;
  layout.cellSize = {140, 84};
  layout.spacing = {12, 12};
  Handle<SceneObject> self(screen.GetSceneObject());
  const auto padlock = scene.GetRuntime().GetResources().LoadSprite(kLockSprite);
  for (int i = 0; i < game::LevelManagerLock::kButtons; ++i) {
    const std::string n = "L" + std::to_string(i + 1);
    engine::Button& button =
        UiButton(scene, n, &grid.GetTransform(), {0, 0}, {140, 84}, std::to_string(i + 1), kButton, [menu, self, i] {
          game::LevelSelectMenu* m = menu.Get();
          // An empty catalogue must stop here, or the clamp below would give index -1.
          if (!m || m->levels.empty()) return;
          // Level numbers past the catalogue open its last level.
          m->current = std::min(i, static_cast<int>(m->levels.size()) - 1);
          // Jumping straight to a level does not go through the arrows' own handlers, so their end
          // stops are set here. With 12 levels, button 80 gives min(79, 11) = 11: left is enabled,
          // and right is not, since 12 < 12 fails.
          if (m->leftBtn) m->leftBtn->interactable = m->current > 0;
          if (m->rightBtn) m->rightBtn->interactable = m->current + 1 < static_cast<int>(m->levels.size());
          // The grid was created after the level select and would cover it, so it goes first. The
          // garage panels stay hidden, as the level select holds the same list in toDisable.
          if (self) self->SetActive(false);
          m->LoadMenu();
        });
    // Slot i, caption i + 1 and the level index i captured by the click must stay in step.
    lock.L[static_cast<size_t>(i)] = button;
    // A padlock beside the number of a level not yet unlocked.
    engine::Image& icon = UiPanel(scene, "Padlock", &button.GetTransform(), {50, 0}, {32, 32}, Color::White(), padlock);
    // The icon lies on the button and would otherwise catch taps near its right end.
    icon.raycastTarget = false;
    auto& look = button.GetSceneObject().AddComponent<game::LockedLook>();
    look.button = button;
    look.padlock = icon.GetSceneObject();
  }
  // The capture copies the list of handles, so the button still has it after the caller's vector
  // is gone. BACK undoes what LEVELS did: it hides the grid, then shows each garage panel that
  // still exists.
  UiButton(scene, "CloseButton", s, {960, 90}, {300, 90}, "BACK", kDim, [self, garagePanels] {
    if (self) self->SetActive(false);
    for (const auto& o : garagePanels)
      if (o) o->SetActive(true);
  }).GetSceneObject().AddComponent<game::BackTarget>();
  screen.GetSceneObject().SetActive(false);
  return screen.GetSceneObject();
}

// The settings screen over the garage; CONTINUE returns to the garage.
SceneObject& BuildSettings(engine::Scene& scene, Transform* canvas) {
  SceneObject& settings = UiRect(scene, "Settings", canvas, {960, 540}, {1920, 1080});
  settings.AddComponent<engine::Image>().color = Color(0.05f, 0.06f, 0.09f, 0.95f);
  BuildSettingsScreen(scene, &settings.GetTransform(), {960, 540});
  Handle<SceneObject> self(settings);
  // Opening the settings hides no garage panel, so closing them has nothing to restore.
  auto close = [self] {
    if (self) self->SetActive(false);
  };
  // The path must match the names BuildSettingsScreen gives its objects; if it is not found,
  // CONTINUE does not close the screen. The object found must carry a Button, as that is not
  // checked.
  if (Transform* cont = settings.GetTransform().Find("PauseScreen/ContinueButton"))
    cont->GetSceneObject().GetComponent<engine::Button>()->onClick.AddListener(close);
  // Up for the first frame, so the stored settings are in force from the garage on.
  settings.AddComponent<game::DisableAfterXSecondsV1>().lifeTime = 0.0f;
  return settings;
}

// Beside each character, its car on a turning stand, painted with the character's paint
// material (the colour the paint shop equips is the one the car shows here and in the
// race): the race's own car body, seen by a camera that draws it onto the panel. Each
// character's showroom is under the character, so only the shown one draws.
void AddShowroomCars(engine::Scene& scene, game::r_Character& store) {
  if (!store.HeadParent) return;
  const KitCarSetup car;
  // Wheel height in the body's own frame, whose origin stands chassisCentreHeight above the stand.
  // For instance, a radius of 0.35 and a height of 0.55 give -0.2; the body's lift of 0.55 brings
  // the wheel centre back to 0.35, so the tyre just touches the stand.
  const float wheelY = car.wheelRadius - car.chassisCentreHeight;
  const engine::Vec3 wheels[4] = {{-0.5f * car.trackWidth, wheelY, car.frontAxleZ},
                                  {0.5f * car.trackWidth, wheelY, car.frontAxleZ},
                                  {-0.5f * car.trackWidth, wheelY, car.rearAxleZ},
                                  {0.5f * car.trackWidth, wheelY, car.rearAxleZ}};
  // Built on first use and then shared by every showroom, also when the garage is built again in
  // the same process.
  static const std::shared_ptr<engine::Mesh> stand = [] {
    engine::MeshBuilder b;
    b.CylinderY({0, -0.12f, 0}, 2.7f, 0.12f, 40, {0.22f, 0.23f, 0.26f, 1.0f});
    b.CylinderY({0, -0.1f, 0}, 2.5f, 0.12f, 40, {0.32f, 0.33f, 0.37f, 1.0f});
    return b.Build("Showroom Stand");
  }();
  for (Transform* character : store.HeadParent->Children()) {
    auto* custom = character->GetSceneObject().GetComponent<game::CarCustomization>();
    // Children of HeadParent without a CarCustomization have no paint to show and get no showroom.
    if (!custom) continue;
    // Far below the menus' plane, where nothing else is.
    SceneObject& room = scene.CreateObject("Showroom", character);
    // A world position, set after parenting, so the character's place on the canvas does not shift
    // the room. All showrooms share this spot, which works only while a single character is shown
    // at a time.
    room.GetTransform().SetPosition(kShowroomAt);
    // Disc and car both hang from the turning stand. The camera hangs from the room instead, so
    // the view stays still while they turn.
    SceneObject& turning = scene.CreateObject("Stand", &room.GetTransform());
    turning.AddComponent<game::Turntable>();
    auto& disc = turning.AddComponent<engine::MeshRenderer>();
    disc.mesh = stand;
    disc.material = engine::Material::Create("Showroom Stand");
    SceneObject& body = scene.CreateObject("Showroom Car", &turning.GetTransform());
    body.GetTransform().SetLocalPosition({0, car.chassisCentreHeight, 0});
    // Read once, here: the store must have set carMaterial before this function runs.
    body.AddComponent<engine::MeshRenderer>().material = custom->carMaterial;
    BuildStillCarBody(body, wheels, car.wheelRadius, {car.chassisSize, car.cabinSize, car.cabinOffsetZ});

    // One material per character, because SurfaceCamera writes its texture into it. With a shared
    // one, every panel would show the last camera's picture.
    auto surface = engine::Material::Create("Showroom Surface");
    engine::Camera& cam = SurfaceCamera(scene, "Showroom Camera", surface, 480, 270);
    cam.GetTransform().SetParent(&room.GetTransform(), false);
    const engine::Vec3 eye{3.9f, 2.1f, 4.7f};
    cam.GetTransform().SetLocalPosition(eye);
    // Aims at a point 0.3 above the middle of the stand, from about 6.4 units away.
    cam.GetTransform().SetLocalRotation(engine::Quat::LookRotation(engine::Vec3{0, 0.3f, 0} - eye));
    cam.fieldOfView = 30.0f;
    cam.backgroundColor = Color(0.06f, 0.065f, 0.09f, 1.0f);
    // As large as the camera's texture, 480 x 270, so the picture keeps its proportions. Being
    // under the character, it is hidden along with it.
    Surface(scene, "ShowroomCar", character, {1040, 470}, {480, 270}, surface);
  }
}

}  // namespace

void BuildGarageScene(engine::Scene& scene) {
  engine::Runtime& runtime = scene.GetRuntime();
  // Lasts until the function returns, so late wiring such as toDisable is still done inside it.
  engine::Runtime::BuildScope build(runtime);
  AddEventSystem(scene);
  // Made before the shop: the shop's first frame fills the AI colour list once per process.
  scene.CreateObject("RandomColorManager").AddComponent<game::RandomColorManager>();

  SceneObject& canvas = UiRect(scene, "Canvas", nullptr, {960, 540}, {1920, 1080});
  Transform* c = &canvas.GetTransform();
  UiPanel(scene, "Backdrop", c, {960, 540}, {1920, 1080}, Color(0.12f, 0.13f, 0.16f, 1.0f)).raycastTarget = false;

  // Left: the character store, each character with its showroom car in its own paint.
  game::r_Character& store = BuildCharacterStore(canvas, {"COSTUME", game::scenes::kCharacterSelection});
  AddShowroomCars(scene, store);
  SceneObject& paint = BuildPaintShop(scene, c);

  SceneObject& bar = UiRect(scene, "MenuBar", c, {1630, 200}, {540, 260});
  // The rating prompt sits on the garage, under the full-screen menus.
  SceneObject& rating = BuildRatingPrompt(scene, c, {1630, 990});
  game::LevelSelectMenu& levels = BuildLevelSelect(scene, c);
  Handle<game::LevelSelectMenu> menu(levels);
  // Everything a full-screen menu hides. The grid, the level select and the settings must stay out
  // of it, or opening one of them could hide it as well.
  std::vector<Handle<SceneObject>> panels = {store.GetSceneObject(), paint, bar, rating};
  SceneObject& grid = BuildUnlockGrid(scene, c, menu, panels);
  SceneObject& settings = BuildSettings(scene, c);
  Handle<SceneObject> gridHandle(grid), settingsHandle(settings);

  Transform* b = &bar.GetTransform();
  // Opens the level select on whatever level it already holds, unlike the grid's buttons, which
  // set the level first.
  UiButton(scene, "RaceButton", b, {1630, 280}, {500, 100}, "RACE", kGo, [menu] {
    if (menu) menu->LoadMenu();
  });
  // The bar holding this button is itself among the panels hidden, so the way back is the grid's
  // BACK or the level select.
  UiButton(scene, "LevelsButton", b, {1505, 150}, {250, 80}, "LEVELS", kButton, [gridHandle, panels] {
    for (const auto& o : panels)
      if (o) o->SetActive(false);
    if (gridHandle) gridHandle->SetActive(true);
  });
  UiButton(scene, "SettingsButton", b, {1765, 150}, {250, 80}, "SETTINGS", kButton, [settingsHandle] {
    if (!settingsHandle) return;
    // The screen is made active before OptionsF is called on its PauseScreen child. If that child
    // or its script is not found, the screen still opens.
    settingsHandle->SetActive(true);
    if (Transform* t = settingsHandle->GetTransform().Find("PauseScreen"))
      if (auto* scr = t->GetSceneObject().GetComponent<game::PauseMenuScr>()) scr->OptionsF();
  });
  levels.toDisable = panels;
  // Created last so that it lies over the full-screen menus too, where a purchase can also be
  // made.
  BuildAlertBanner(scene, c);
}

}  // namespace content

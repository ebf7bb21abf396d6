/*
 * Assembles the race's pause frame from UI pieces and wires it to the menu components. The round
 * button is a toggle whose listener tells MenuPause and shows or hides the pause panel. That panel
 * and the settings screen take turns: SETTINGS swaps one for the other, ContinueButton swaps them
 * back. RESUME, RESTART and QUIT go through the MainMenu component on the root.
 */
#include "content/ui/pause_menu.h"

#include <cmath>
#include <memory>

#include "game/race/ghost_car.h"
#include "content/ui/settings_screen.h"
#include "content/ui/ui_builder.h"
#include "engine/render/texture_2d.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_pause.h"
#include "game/menus/timed_objects.h"
#include "game/menus/back_key.h"

namespace content {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Handle;
using engine::Vec2;

using namespace menu_colors;

// An opaque disc with the two bars of the pause sign on a transparent square, so the
// corners of the button's rectangle do not take touches.
std::shared_ptr<engine::Texture2D> PauseIconTexture() {
  // The sprite cut from this texture uses a fixed 64 by 64 rectangle, so both sizes must change
  // together.
  constexpr int kSize = 64;
  auto tex = std::make_shared<engine::Texture2D>("pause_icon", kSize, kSize, true, Color::Clear());
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = x + 0.5f - kSize / 2.0f, dy = y + 0.5f - kSize / 2.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Solid out to radius 26, then a soft rim: radius 28 gives (30 - 28) / 4 = 0.5, and from 30
      // on nothing shows.
      const float alpha = engine::Clamp01((30.0f - r) / 4.0f);
      const bool bar = std::abs(dy) < 12.0f && (std::abs(dx - 7.0f) < 3.0f || std::abs(dx + 7.0f) < 3.0f);
      tex->SetPixel(x, y, bar ? Color(0.1f, 0.1f, 0.1f, alpha) : Color(1, 1, 1, alpha));
    }
  return tex;
}

void SetActive(const Handle<SceneObject>& o, bool on) {
  if (SceneObject* g = o.Get()) g->SetActive(on);
}

}  // namespace

SceneObject& BuildPauseMenu(engine::Scene& scene, engine::Transform* parent, Vec2 pauseAt, bool ghostSwitch) {
  SceneObject& panel = UiRect(scene, "MenuPanel", parent, {960, 540}, {1920, 1080});
  auto& menu = panel.AddComponent<game::MainMenu>();
  // The callbacks run long after this function returns, so they capture handles and test them
  // before use.
  Handle<game::MainMenu> m(menu);

  engine::Image& button = UiPanel(scene, "PauseButton", &panel.GetTransform(), pauseAt, {96, 96}, Color::White(),
                                  engine::Sprite::Create(PauseIconTexture(), engine::Rect(0, 0, 64, 64), "pause"));
  auto& toggle = button.GetSceneObject().AddComponent<engine::Toggle>();
  toggle.SetIsOnWithoutNotify(false);
  auto& pause = button.GetSceneObject().AddComponent<game::MenuPause>();
  button.GetSceneObject().AddComponent<game::BackTarget>();
  Handle<engine::Toggle> t(toggle);

  // Shown while paused; the settings screen replaces it until CONTINUE.
  // Taller when it holds the ghost's switch, which goes above QUIT (leaving stays last).
  engine::Image& shade = UiPanel(scene, "PausePanel", &panel.GetTransform(), ghostSwitch ? Vec2{960, 492} : Vec2{960, 540},
                                 ghostSwitch ? Vec2{620, 616} : Vec2{620, 520}, kPanel);
  // Either panel size keeps its top edge at 800 (540 + 260 or 492 + 308), so the title and upper
  // buttons need no shift; only the bottom edge moves, from 280 to 184.
  Handle<SceneObject> pausePanel(shade.GetSceneObject());
  engine::Transform* p = &shade.GetTransform();
  UiLabel(scene, "Title", p, {960, 740}, {560, 60}, "PAUSED", 48);

  SceneObject& settings = UiRect(scene, "Settings", &panel.GetTransform(), {960, 540}, {1920, 1080});
  settings.AddComponent<engine::Image>().color = Color(0.05f, 0.06f, 0.09f, 0.9f);
  SceneObject& screen = BuildSettingsScreen(scene, &settings.GetTransform(), {960, 540});
  Handle<SceneObject> settingsHandle(settings);

  // Switching off also closes the settings, which may be standing in for the pause panel at that
  // moment; switching on leaves them alone.
  toggle.onValueChanged.AddListener([pz = Handle<game::MenuPause>(pause), pausePanel, settingsHandle](bool on) {
    if (pz) pz->OnMenuStatusChange();
    SetActive(pausePanel, on);
    if (!on) SetActive(settingsHandle, false);
  });
  // Resume puts the game back and the button up, so the next tap pauses again.
  UiButton(scene, "ResumeButton", p, {960, 640}, {360, 80}, "RESUME", kGo, [m, t, pausePanel] {
    if (m) m->Resume();
    // Set without notifying, or the toggle's listener would report a second status change after
    // Resume. The listener therefore does not hide the panel, and the next line has to.
    if (t) t->SetIsOnWithoutNotify(false);
    SetActive(pausePanel, false);
  }).GetSceneObject().AddComponent<game::BackTarget>();
  UiButton(scene, "RestartButton", p, {960, 545}, {360, 80}, "RESTART", kButton, [m] {
    if (m) m->SceneLoad();
  });
  UiButton(scene, "SettingsButton", p, {960, 450}, {360, 80}, "SETTINGS", kButton, [pausePanel, settingsHandle] {
    SetActive(pausePanel, false);
    SetActive(settingsHandle, true);
  });
  // Rows are 95 apart: the ghost's switch takes 355, so QUIT drops one row to 260.
  UiButton(scene, "QuitButton", p, {960, ghostSwitch ? 260.0f : 355.0f}, {360, 80}, "QUIT", kDim, [m] {
    if (m) m->Quit();
  });
  if (ghostSwitch) {
    engine::Button& ghost = UiButton(scene, "GhostButton", p, {960, 355}, {360, 80}, "GHOST: ON", kButton);
    auto& flip = ghost.GetSceneObject().AddComponent<game::GhostSwitch>();
    flip.label = ghost.GetSceneObject().GetComponentInChildren<engine::Text>();
    ghost.onClick.AddListener([h = Handle<game::GhostSwitch>(flip)] {
      if (h) h->Toggle();
    });
  }
  // The way back hangs on this child's name: if it is not found, no listener is added and CONTINUE
  // does not bring the pause panel back.
  if (engine::Transform* cont = screen.GetTransform().Find("ContinueButton"))
    cont->GetSceneObject().GetComponent<engine::Button>()->onClick.AddListener([pausePanel, settingsHandle] {
      SetActive(settingsHandle, false);
      SetActive(pausePanel, true);
    });

  shade.GetSceneObject().SetActive(false);
  // Left active for the first frame, so the settings screen re-applies the stored
  // settings as the race starts, then hidden.
  settings.AddComponent<game::DisableAfterXSecondsV1>().lifeTime = 0.0f;
  return panel;
}

}  // namespace content

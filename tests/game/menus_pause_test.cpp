/*
 * Tests pausing from the race menu: a toggle whose component freezes game time and mutes the
 * listener, a panel that can resume, reload or quit, and the alpha test that decides which clicks
 * the button takes. BuildPausePanel() wires these together, so switching the toggle runs the whole
 * path to the runtime's time scale and volume. The panel tests load it as a scene whose builder
 * refreshes the shared handles, which keeps them usable after a reload. The hit tests use a bare
 * button and set its sprite and rectangle before the pause component's first frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/audio/audio_listener.h"
#include "engine/input/input.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/toggle.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu.h"
#include "game/menus/menu_pause.h"
#include "runtime_fixture.h"

namespace {

using engine::Color;
using engine::Vec2;
using game::MainMenu;
using game::MenuPause;

constexpr Vec2 kButtonCentre{1200.0f, 640.0f};

// 64 x 64 button art: opaque disc of radius 24 around the centre, transparent corners.
std::shared_ptr<engine::Texture2D> DiscTexture(bool readable = true) {
  auto tex = std::make_shared<engine::Texture2D>("pause_button", 64, 64, true, Color::Clear());
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Adding a half moves the sample to the texel's centre. Texel (8, 32) gives (-23.5, 0.5),
      // squared length 552.5 against 576, and is opaque; corner (0, 0) gives 1984.5 and stays
      // clear.
      float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f;
      if (dx * dx + dy * dy <= 24.0f * 24.0f) tex->SetPixel(x, y, Color::White());
    }
  tex->SetReadable(readable);
  return tex;
}

// The menu panel of a race scene: the panel (MainMenu) holding the pause button.
struct PausePanel {
  engine::Handle<engine::SceneObject> panel;
  engine::Handle<MainMenu> menu;
  engine::Handle<MenuPause> pause;
  engine::Handle<engine::Toggle> toggle;
  engine::Handle<engine::Image> image;
};

PausePanel BuildPausePanel(engine::Runtime& rt, std::shared_ptr<engine::Sprite> sprite) {
  engine::Runtime::BuildScope scope(rt);
  PausePanel p;
  engine::SceneObject& panel = rt.CreateObject("MenuPanel");
  p.panel = &panel;
  // Added before the button exists, so the menu can find its pause button only if it looks after
  // the children are built.
  p.menu = &panel.AddComponent<MainMenu>();
  engine::SceneObject& button = rt.CreateObject("PauseButton", &panel.GetTransform());
  auto& rect = button.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = kButtonCentre;
  rect.size = {64.0f, 64.0f};
  auto& image = button.AddComponent<engine::Image>();
  image.sprite = std::move(sprite);
  auto& toggle = button.AddComponent<engine::Toggle>();
  toggle.SetIsOnWithoutNotify(false);
  auto& pause = button.AddComponent<MenuPause>();
  // The listener holds a handle and tests it, so a toggle that fires after the component is gone
  // does nothing. The bool is dropped because OnMenuStatusChange() takes no value and goes by the
  // toggle's own state.
  toggle.onValueChanged.AddListener([h = engine::Handle<MenuPause>(pause)](bool) {
    if (h) h->OnMenuStatusChange();
  });
  p.pause = &pause;
  p.toggle = &toggle;
  p.image = &image;
  return p;
}

std::shared_ptr<engine::Sprite> WholeSprite(std::shared_ptr<engine::Texture2D> tex) {
  // Measured in a statement of its own: inside the Create() call, tex could be moved from before
  // Width() and Height() are read, since the order of arguments is unspecified.
  engine::Rect r(0, 0, static_cast<float>(tex->Width()), static_cast<float>(tex->Height()));
  return engine::Sprite::Create(std::move(tex), r);
}

class PauseMenuTest : public testing_support::RuntimeTest {
 protected:
  PausePanel ui;
  engine::AudioListener& listener = runtime.Service<engine::AudioListener>();
  // A reference into the runtime's clock, so assigning it in a test changes the time scale the
  // runtime uses.
  float& timeScale = runtime.GetTime().timeScale;

  void SetUp() override {
    runtime.AddScene("Garage", [this](engine::Scene&) { ui = BuildPausePanel(runtime, WholeSprite(DiscTexture())); });
    ASSERT_TRUE(runtime.LoadScene("Garage"));
    Frames(1);
    ASSERT_TRUE(ui.pause);
  }
  void SetToggle(bool on) { ui.toggle->SetIsOn(on); }
};

TEST_F(PauseMenuTest, ToggleOnFreezesAndSilencesAndOffRestoresTheValuesBefore) {
  struct Case {
    float timeScale, volume;
  };
  // The second pair differs from the defaults, so restoring a fixed 1 would fail. It runs in the
  // same scene as the first, so the new pause must also replace the values saved by the earlier
  // one.
  for (const Case c : {Case{1.0f, 1.0f}, Case{0.5f, 0.8f}}) {
    SCOPED_TRACE(c.timeScale);
    timeScale = c.timeScale;
    listener.SetVolume(c.volume);
    SetToggle(true);
    EXPECT_TRUE(ui.pause->paused);
    EXPECT_EQ(timeScale, 0.0f);
    EXPECT_EQ(listener.Volume(), 0.0f);
    const float before = runtime.GetTime().time;
    Frames(30);
    EXPECT_EQ(runtime.GetTime().time, before) << "no game time passes while paused";
    SetToggle(false);
    EXPECT_FALSE(ui.pause->paused);
    EXPECT_FLOAT_EQ(timeScale, c.timeScale);
    EXPECT_FLOAT_EQ(listener.Volume(), c.volume);
  }
}

TEST_F(PauseMenuTest, RepeatedSwitchOnKeepsThePrePauseValues) {
  timeScale = 0.5f;
  listener.SetVolume(0.8f);
  SetToggle(true);
  // Saving again here would record the paused state, 0 and 0, and switching off would then leave
  // the game frozen and silent.
  ui.pause->OnMenuStatusChange();  // the value sent again
  EXPECT_FLOAT_EQ(ui.pause->timeScaleRef, 0.5f);
  EXPECT_FLOAT_EQ(ui.pause->volumeRef, 0.8f);
  SetToggle(false);
  EXPECT_FLOAT_EQ(timeScale, 0.5f);
  EXPECT_FLOAT_EQ(listener.Volume(), 0.8f);
}

TEST_F(PauseMenuTest, SwitchOffWhileRunningChangesNothing) {
  timeScale = 0.7f;
  listener.SetVolume(0.3f);
  ui.toggle->SetIsOnWithoutNotify(false);
  // Nothing was paused, so the saved values are still the defaults; applying them would turn 0.7
  // and 0.3 into 1 and 1.
  ui.pause->OnMenuStatusChange();
  EXPECT_FLOAT_EQ(timeScale, 0.7f);
  EXPECT_FLOAT_EQ(listener.Volume(), 0.3f);
}

TEST_F(PauseMenuTest, ResumeWithoutAPauseAppliesTheLastSavedValues) {
  timeScale = 0.25f;
  listener.SetVolume(0.5f);
  // Resume() applies the saved values even when the game is not paused, so it overwrites 0.25 and
  // 0.5. The saved pair outlives a full pause and release, which is why the second Resume() brings
  // back 0.5 and 0.8 in place of 2.0 and 0.1.
  ui.menu->Resume();
  EXPECT_EQ(timeScale, 1.0f) << "never paused: the defaults";
  EXPECT_EQ(listener.Volume(), 1.0f);

  timeScale = 0.5f;
  listener.SetVolume(0.8f);
  SetToggle(true);
  SetToggle(false);
  timeScale = 2.0f;
  listener.SetVolume(0.1f);
  ui.menu->Resume();
  EXPECT_FLOAT_EQ(timeScale, 0.5f);
  EXPECT_FLOAT_EQ(listener.Volume(), 0.8f);
}

TEST_F(PauseMenuTest, ResumeLeavesTheToggleOnSoOnlyTheNextSwitchOnPausesAgain) {
  SetToggle(true);
  // Resume() ends the pause but not the toggle's on state. The two disagree until the toggle goes
  // off, which changes nothing, and on again, which saves 0.6 and pauses.
  ui.menu->Resume();
  EXPECT_TRUE(ui.toggle->IsOn());
  EXPECT_FALSE(ui.pause->paused);
  EXPECT_EQ(timeScale, 1.0f);

  timeScale = 0.6f;
  SetToggle(false);  // already running: nothing happens
  EXPECT_FLOAT_EQ(timeScale, 0.6f);
  SetToggle(true);
  EXPECT_TRUE(ui.pause->paused);
  EXPECT_EQ(timeScale, 0.0f);
  EXPECT_FLOAT_EQ(ui.pause->timeScaleRef, 0.6f);
}

TEST_F(PauseMenuTest, SceneLoadRestoresThePauseAndRebuildsTheFirstLoadedScene) {
  timeScale = 0.5f;
  listener.SetVolume(0.8f);
  SetToggle(true);
  // Copied because the reload overwrites ui with the new scene's handles; this copy turns empty
  // once the old panel is destroyed.
  engine::Handle<engine::SceneObject> oldPanel = ui.panel;
  ui.menu->SceneLoad();
  EXPECT_FALSE(ui.pause->paused);
  EXPECT_FLOAT_EQ(timeScale, 0.5f);
  EXPECT_FLOAT_EQ(listener.Volume(), 0.8f);
  Frames(1);
  EXPECT_FALSE(oldPanel) << "the old scene is gone";
  ASSERT_TRUE(ui.panel);
  EXPECT_EQ(runtime.LoadedScene(0).Name(), "Garage");
  EXPECT_FALSE(ui.pause->paused);
  EXPECT_FALSE(ui.toggle->IsOn());
}

TEST_F(PauseMenuTest, QuitAsksTheApplicationToQuit) {
  auto& app = runtime.Service<engine::Application>();
  EXPECT_FALSE(app.QuitRequested());
  ui.menu->Quit();
  EXPECT_TRUE(app.QuitRequested());
}

TEST_F(PauseMenuTest, CreatesOneEventSystemWithAForcedInputModuleAndFindsThePauseButton) {
  EXPECT_EQ(ui.menu->menuPause.Get(), ui.pause.Get());
  std::vector<engine::EventSystem*> systems;
  runtime.ActiveScene().FindObjectsOfType(systems, true);
  ASSERT_EQ(systems.size(), 1u);
  engine::SceneObject& o = systems[0]->GetSceneObject();
  EXPECT_EQ(o.Name(), "EventSystem");
  auto* module = o.GetComponent<engine::StandaloneInputModule>();
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->forceModuleActive);

  // A second panel in the same scene finds the first one's event system.
  BuildPausePanel(runtime, WholeSprite(DiscTexture()));
  systems.clear();
  runtime.ActiveScene().FindObjectsOfType(systems, true);
  EXPECT_EQ(systems.size(), 1u);
}

TEST_F(PauseMenuTest, ASceneWithItsOwnEventSystemGetsNoSecondOne) {
  runtime.AddScene("WithEvents", [this](engine::Scene&) {
    runtime.CreateObject("UI Events").AddComponent<engine::EventSystem>();
    ui = BuildPausePanel(runtime, WholeSprite(DiscTexture()));
  });
  runtime.LoadScene("WithEvents");
  Frames(1);
  std::vector<engine::EventSystem*> systems;
  runtime.ActiveScene().FindObjectsOfType(systems, true);
  ASSERT_EQ(systems.size(), 1u);
  EXPECT_EQ(systems[0]->GetSceneObject().Name(), "UI Events");
}

TEST_F(PauseMenuTest, AnInactiveChildsPauseButtonIsNotTaken) {
  MainMenu* menu = nullptr;
  MenuPause* wanted = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& panel = Create("Panel2");
    engine::SceneObject& hidden = Create("Hidden", &panel.GetTransform());  // first in child order
    hidden.AddComponent<MenuPause>();
    hidden.SetActive(false);
    wanted = &Create("Shown", &panel.GetTransform()).AddComponent<MenuPause>();
    menu = &panel.AddComponent<MainMenu>();
  }
  // A search that ignored the active state would return the hidden child's component, since that
  // child comes before the shown one.
  EXPECT_EQ(menu->menuPause.Get(), wanted);
}

// Clicks through the event system's pointer path (mouse read by its frame hook).
TEST_F(PauseMenuTest, PointerPressesTheButtonOnlyOnOpaquePixels) {
  auto& input = runtime.Service<engine::Input>();
  auto click = [&](Vec2 at) {
    // Press and release get a frame each, because the event system reads the mouse in its frame
    // hook and could miss a press released before it ran.
    input.SetPointer(at);
    input.PressMouse(0);
    Frames(1);
    input.ReleaseMouse(0);
    Frames(1);
  };
  // About 42.4 from the centre, outside the disc's radius of 24, though both offsets are within
  // the half size of 32. The next click, about 5.8 away, lands on the disc.
  click(kButtonCentre + Vec2(-30.0f, 30.0f));  // transparent corner, inside the rectangle
  EXPECT_FALSE(ui.toggle->IsOn());
  EXPECT_FALSE(ui.pause->paused);
  click(kButtonCentre + Vec2(5.0f, -3.0f));
  EXPECT_TRUE(ui.toggle->IsOn());
  EXPECT_TRUE(ui.pause->paused);
  EXPECT_EQ(timeScale, 0.0f);
  click(kButtonCentre);  // UI input goes on while paused
  EXPECT_FALSE(ui.pause->paused);
  EXPECT_EQ(timeScale, 1.0f);
}

TEST(MenuTest, EachMenuMakesExactlyOneInstanceOfItsTemplate) {
  engine::Log::Capture log;
  engine::Runtime runtime;
  int built = 0;
  runtime.GetResources().AddTemplate("PauseMenuUI", [&](engine::SceneObject&) { ++built; });
  const engine::Template* tmpl = runtime.GetResources().FindTemplate("PauseMenuUI");
  std::vector<game::Menu*> menus;
  {
    engine::Runtime::BuildScope scope(runtime);
    for (int i = 0; i < 2; ++i) {
      auto& m = runtime.CreateObject("Menu" + std::to_string(i)).AddComponent<game::Menu>();
      m.prefabMenu = tmpl;
      menus.push_back(&m);
    }
    EXPECT_FALSE(menus[0]->InstMenuUI()) << "empty until created";
  }
  runtime.Frame(1.0f / 60.0f);
  // The second frame catches a menu that makes an instance on every frame; the count would then
  // pass 2.
  runtime.Frame(1.0f / 60.0f);
  EXPECT_EQ(built, 2);
  ASSERT_TRUE(menus[0]->InstMenuUI());
  ASSERT_TRUE(menus[1]->InstMenuUI());
  EXPECT_NE(menus[0]->InstMenuUI().Get(), menus[1]->InstMenuUI().Get());
  EXPECT_EQ(menus[0]->InstMenuUI()->Name(), "PauseMenuUI");

  auto& none = runtime.CreateObject("NoTemplate").AddComponent<game::Menu>();
  EXPECT_FALSE(none.InstMenuUI());
}

// ---- readability check and alpha hit test, on a bare button ----------------

class PauseButtonTest : public testing_support::RuntimeTest {
 protected:
  engine::SceneObject& button = Create("PauseButton");
  engine::RectTransform& rect = button.AddComponent<engine::RectTransform>();
  engine::Image& image = button.AddComponent<engine::Image>();
  MenuPause* pause = nullptr;

  // Call this after the sprite and rectangle are set: the frame it runs is the one in which the
  // component checks its texture.
  MenuPause& AddPause() {
    pause = &button.AddComponent<MenuPause>();
    Frames(1);
    return *pause;
  }
  // Screen point of a local point (pivot-relative) of the button.
  Vec2 Screen(Vec2 local) const { return rect.anchoredPosition + local; }
};

TEST_F(PauseButtonTest, ReadabilityCheckReportsMissingOrUnreadableTextures) {
  const std::string ours(MenuPause::kUnreadableMessage);
  struct Case {
    const char* what;
    std::shared_ptr<engine::Sprite> sprite;
    bool expectEngineError, expectOurs;
  };
  auto unreadable = DiscTexture(false);
  const Case cases[] = {
      {"no sprite", nullptr, false, true},
      {"sprite without texture", engine::Sprite::Create(nullptr, engine::Rect(0, 0, 8, 8)), false, true},
      {"unreadable texture", WholeSprite(unreadable), true, true},
      {"readable texture", WholeSprite(DiscTexture()), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    engine::SceneObject& o = Create(c.what);
    o.AddComponent<engine::RectTransform>();
    o.AddComponent<engine::Image>().sprite = c.sprite;
    auto& p = o.AddComponent<MenuPause>();
    EXPECT_EQ(log.Lines().size(), 0u) << "the check runs on the first frame";
    Frames(1);
    EXPECT_EQ(p.image.Get(), o.GetComponent<engine::Image>());
    std::vector<std::string> errors;
    for (const auto& l : log.Lines())
      if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
    std::vector<std::string> expected;
    if (c.expectEngineError) expected.push_back(unreadable->NotReadableError());
    if (c.expectOurs) expected.push_back(ours);
    // Objects of earlier cases stay alive, so a check repeated on later frames would add their
    // errors to this case's log. Comparing whole lists also fixes count and order: the engine's
    // error comes before the component's own.
    EXPECT_EQ(errors, expected);
    EXPECT_TRUE(p.Enabled());
  }
}

TEST_F(PauseButtonTest, WorkedExampleMapsALocalPointIntoTheSpritesRegion) {
  // 200 x 100 button, pivot in the middle, sprite (64, 0, 128, 64) of a 256 x 128
  // texture: local (50, -25) -> n (0.75, 0.25) -> s (160, 16) -> uv (0.625, 0.125).
  // Only the four texels around that uv are opaque.
  auto tex = std::make_shared<engine::Texture2D>("atlas", 256, 128, true, Color::Clear());
  // The sampled point is the corner shared by these four texels, so bilinear filtering takes a
  // quarter from each, and all four must be opaque to give full alpha.
  for (int y : {15, 16})
    for (int x : {159, 160}) tex->SetPixel(x, y, Color::White());
  image.sprite = engine::Sprite::Create(tex, engine::Rect(64, 0, 128, 64));
  rect.size = {200.0f, 100.0f};
  rect.pivot = {0.5f, 0.5f};
  rect.anchoredPosition = {400.0f, 300.0f};
  AddPause();
  EXPECT_TRUE(pause->IsRaycastLocationValid(Screen({50.0f, -25.0f}), nullptr));
  // Where the usual slips would land: the whole texture instead of the sprite's
  // region (uv 0.75, 0.25), or the pivot left out (n 0.25, -0.25).
  EXPECT_FALSE(pause->IsRaycastLocationValid(Screen({0.0f, 0.0f}), nullptr));
  EXPECT_FALSE(pause->IsRaycastLocationValid(Screen({-50.0f, 25.0f}), nullptr));
  // The same x with y mirrored, which maps to sprite point (160, 48): a vertical flip in the
  // mapping would score a hit here.
  EXPECT_FALSE(pause->IsRaycastLocationValid(Screen({50.0f, 25.0f}), nullptr));
}

TEST_F(PauseButtonTest, HitNeedsAlphaAboveOneTenth) {
  // 64 x 64 texture over a 64 x 64 button: local point (0.5, 0.5) is the centre of
  // texel (32, 32), so the bilinear read gives that texel's alpha exactly.
  struct Case {
    float alpha;
    bool hit;
  };
  const Case cases[] = {{0.0f, false}, {0.05f, false}, {0.1f, false}, {0.11f, true}, {0.5f, true}, {1.0f, true}};
  auto tex = std::make_shared<engine::Texture2D>("art", 64, 64, true, Color::Clear());
  image.sprite = WholeSprite(tex);
  rect.size = {64.0f, 64.0f};
  rect.anchoredPosition = {100.0f, 100.0f};
  AddPause();
  // Sprite and component stay the same while the texels change, so each query has to read the
  // current pixels. The limit itself is a miss: 0.1 fails and 0.11 passes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    for (int y = 31; y <= 33; ++y)
      for (int x = 31; x <= 33; ++x) tex->SetPixel(x, y, Color(1, 1, 1, c.alpha));
    EXPECT_EQ(pause->IsRaycastLocationValid(Screen({0.5f, 0.5f}), nullptr), c.hit);
  }
}

TEST_F(PauseButtonTest, PivotAtTheCornerShiftsTheMapping) {
  // Opaque left half only; with pivot (0, 0) local x 10 is the left part, x 54 the right.
  auto tex = std::make_shared<engine::Texture2D>("half", 64, 64, true, Color::Clear());
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, Color::White());
  image.sprite = WholeSprite(tex);
  rect.size = {64.0f, 64.0f};
  rect.pivot = {0.0f, 0.0f};
  rect.anchoredPosition = {100.0f, 100.0f};
  AddPause();
  // With the pivot at the corner, local x 10 is 10 / 64 of the width, column 10, which is opaque.
  // Treating the pivot as central would add 32 and read column 42, which is clear.
  EXPECT_TRUE(pause->IsRaycastLocationValid(Screen({10.0f, 30.0f}), nullptr));
  EXPECT_FALSE(pause->IsRaycastLocationValid(Screen({54.0f, 30.0f}), nullptr));
}

TEST_F(PauseButtonTest, AnUnreadableTextureLeavesThePlainRectangleAsHitShape) {
  image.sprite = WholeSprite(DiscTexture(false));
  rect.size = {64.0f, 64.0f};
  AddPause();
  log.Clear();
  // With readable art this corner is transparent and would be a miss, so the hit shows that the
  // alpha test is left out. The log was cleared after the first frame's report, so a line found
  // here would come from the query itself.
  EXPECT_TRUE(pause->IsRaycastLocationValid(Screen({-30.0f, 30.0f}), nullptr));
  EXPECT_EQ(log.Lines().size(), 0u) << "reported once, on the first frame";
}

}  // namespace

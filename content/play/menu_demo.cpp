/*
 * Builds a small scene with a pause menu, a rating prompt and a handful of helper components, then
 * plays through it headless with clicks and prints what changed. The run registers the scenes if
 * they are absent, loads the demo scene and works through it in one fixed order. Steps build on
 * the pause state, the settings and the elapsed time left by earlier ones, so moving a step or
 * changing a wait can upset later checks. Failed expectations collect in the screen player and
 * decide the result at the end, while a missing key object ends the run at once with 1.
 */
#include "content/play/menu_demo.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "content/ui/pause_menu.h"
#include "content/ui/screen_player.h"
#include "content/ui/settings_screen.h"
#include "engine/app/application.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/menus/disable_destroy_vesk_by_name.h"
#include "game/menus/enable_random_child_vesk.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_pause.h"
#include "game/menus/pause_menu_scr.h"
#include "game/menus/press_handler1.h"
#include "game/menus/rating_android.h"
#include "game/menus/scene_links.h"
#include "game/menus/sound_players.h"
#include "game/menus/timed_objects.h"
#include "game/state/progress_keys.h"

namespace content {

namespace {

using engine::SceneObject;
using engine::Handle;
using engine::Vec2;

constexpr std::string_view kSettings = "MenuCanvas/MenuPanel/Settings/PauseScreen";

std::string Settings(std::string_view child) { return std::string(kSettings) + "/" + std::string(child); }

SceneObject& Widget(engine::Scene& scene, const char* name, SceneObject& parent, Vec2 at, Vec2 size) {
  SceneObject& o = scene.CreateObject(name, &parent.GetTransform());
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = at;
  rect.size = size;
  o.AddComponent<engine::Image>();
  return o;
}

engine::Text& Label(engine::Scene& scene, SceneObject& parent, const char* text) {
  auto& label = scene.CreateObject("Text", &parent.GetTransform()).AddComponent<engine::Text>();
  label.text = text;
  label.alignment = engine::TextAnchor::MiddleCenter;
  return label;
}

// Takes any callable and moves it into the button's listener. Whatever it captures has to stay
// valid as long as the button can be clicked, which is why the callbacks in this scene capture
// handles and test them.
template <class Fn>
SceneObject& MakeButton(engine::Scene& scene, const char* name, SceneObject& parent, Vec2 at, const char* text,
                       Fn onClick) {
  SceneObject& o = Widget(scene, name, parent, at, {200.0f, 60.0f});
  o.AddComponent<engine::Button>().onClick.AddListener(std::move(onClick));
  Label(scene, o, text);
  return o;
}

void BuildUtilities(engine::Scene& scene, SceneObject& canvas) {
  // A tip that shows a second after the start, a hint that goes after two.
  SceneObject& tip = scene.CreateObject("Tip", &canvas.GetTransform());
  Label(scene, tip, "Tip: hold the handbrake to start a drift");
  tip.SetActive(false);
  // The timer sits on an object of its own, as the tip itself starts switched off. The run looks
  // for the tip by name, both while paused and after resuming.
  scene.CreateObject("TipTimer", &canvas.GetTransform()).AddComponent<game::activeSceneObject>().timerobject = &tip;
  SceneObject& hint = scene.CreateObject("Hint", &canvas.GetTransform());
  Label(scene, hint, "Tap the round button to pause");
  hint.AddComponent<game::DisableAfterXSecondsV1>();

  // An intro skip button the menu never wants.
  Label(scene, Widget(scene, "SkipButton", canvas, {1180.0f, 60.0f}, {160.0f, 50.0f}), "Skip");
  // The button is not handed over here; the run checks by the name "SkipButton" that it ends up
  // hidden.
  scene.CreateObject("AdHider").AddComponent<game::DisableDestroyVeskByName>();

  SceneObject& jingle = scene.CreateObject("Jingle");
  auto& jingleSource = jingle.AddComponent<engine::AudioSource>();
  // Must stay off: the run expects the jingle to have played exactly once, and a source that also
  // started by itself could spoil that count.
  jingleSource.playWhenEnabled = false;
  jingle.AddComponent<game::AudioWin>().audioWin = engine::AudioClip::Create("menu_jingle", 2.5f);

  SceneObject& horn = Widget(scene, "HornButton", canvas, {80.0f, 60.0f}, {120.0f, 80.0f});
  Label(scene, horn, "Horn");
  auto& hornSource = horn.AddComponent<engine::AudioSource>();
  hornSource.playWhenEnabled = false;
  auto& sound = horn.AddComponent<game::RandomSound>();
  sound.shoot = {engine::AudioClip::Create("horn_a", 0.6f), engine::AudioClip::Create("horn_b", 0.6f),
                 engine::AudioClip::Create("horn_c", 0.6f)};
  // The listener holds a handle instead of a pointer, so a press after the source is gone does
  // nothing.
  horn.AddComponent<game::PressHandler1>().OnPress.AddListener(
      [src = Handle<engine::AudioSource>(hornSource)] {
        if (src) src->Play();
      });

  SceneObject& props = scene.CreateObject("GarageProps");
  // All four start hidden, and their order matters: the run expects the last one, "Flags", to stay
  // hidden, so a prop added at the end would change what that check tests.
  for (const char* name : {"Cones", "Tyres", "Barrels", "Flags"})
    scene.CreateObject(name, &props.GetTransform()).SetActive(false);
  // Added once the children exist, so the component has something to choose from whenever it
  // looks.
  props.AddComponent<game::EnableRandomChildVESK>();

  scene.CreateObject("StartSmoke").AddComponent<game::DestroyAfterVESK>().destroyAfter = 3.0f;
  SceneObject& touchPad = scene.CreateObject("MobileSteering", &canvas.GetTransform());
  scene.CreateObject("DesktopOnly").AddComponent<game::DestroyMobileControl>().onMobileToDestroy = &touchPad;

  // Back to the garage, by scene name.
  SceneObject& garage = MakeButton(scene, "GarageButton", canvas, {80.0f, 660.0f}, "Garage", [] {});
  // The button was made with an empty callback because the real one needs this component, which
  // can be added only once the button's object exists. The second listener then does the loading.
  auto& back = garage.AddComponent<game::LoadLevelBack>();
  garage.GetComponent<engine::Button>()->onClick.AddListener(
      [b = Handle<game::LoadLevelBack>(back)] { if (b) b->LoadLevel(kMenuDemoLobbyScene); });
}

// A single label is enough here: the scene serves as the place the garage button and the settings
// screen's exit lead to.
void BuildLobby(engine::Scene& scene) {
  SceneObject& canvas = scene.CreateObject("LobbyCanvas");
  Label(scene, canvas, "Garage");
}

// ---- the headless run -------------------------------------------------------

void PrintKeys(engine::Runtime& rt, std::ostream& out) {
  namespace keys = game::keys;
  namespace progress = game::progress;
  // ScaredExit is looked up with HasKey() first, so that a key not yet written prints as "absent"
  // and cannot be mistaken for a stored number.
  engine::Store& store = rt.GetStore();
  out << "  stored: SensX=" << Fixed(progress::Get(keys::SensX))
      << " VolumenMaster=" << Fixed(progress::Get(keys::VolumenMaster))
      << " QualitySettingsS=" << progress::Get(keys::QualitySettingsS) << " ShadowsS=" << progress::Get(keys::ShadowsS)
      << " fogs=" << progress::Get(keys::Fogs) << " ScaredExit="
      << (store.HasKey(keys::ScaredExit.name) ? std::to_string(progress::Get(keys::ScaredExit)) : "absent")
      << " UserRating=" << progress::Get(keys::UserRating) << "\n";
}

// Lets RunMenuDemo() work both on a runtime that has the demo scenes and on one that does not,
// without adding them twice.
bool HasScene(engine::Runtime& rt, const char* name) {
  for (int i = 0; i < rt.SceneCount(); ++i)
    if (rt.SceneNameAt(i) == name) return true;
  return false;
}

}  // namespace

void BuildMenuDemoScene(engine::Scene& scene) {
  // The object names form the paths the run uses to find its targets, so renaming the canvas or a
  // child means changing those paths as well.
  SceneObject& canvas = scene.CreateObject("MenuCanvas");
  BuildPauseMenu(scene, &canvas.GetTransform(), {1820.0f, 980.0f});
  BuildRatingPrompt(scene, &canvas.GetTransform(), {640.0f, 160.0f});
  BuildUtilities(scene, canvas);
}

// The order counts. In an otherwise empty scene list the demo becomes entry 0 and the lobby entry
// 1, and entry 1 is what the exit button loads at the end of the run.
void RegisterMenuDemoScenes(engine::Runtime& runtime) {
  runtime.AddScene(kMenuDemoScene, BuildMenuDemoScene);
  runtime.AddScene(kMenuDemoLobbyScene, BuildLobby);
}

int RunMenuDemo(engine::Runtime& runtime, std::ostream& out) {
  if (!HasScene(runtime, kMenuDemoScene)) RegisterMenuDemoScenes(runtime);
  ScreenPlayer d(runtime, out);
  auto& listener = runtime.Service<engine::AudioListener>();
  // A reference into the runtime's clock, not a copy, so the checks below see the value as it is
  // at that moment.
  float& timeScale = runtime.GetTime().timeScale;

  d.Step("Start: the settings panel re-applies the stored settings");
  runtime.LoadScene(kMenuDemoScene);
  d.Frames(1);
  // Both pointers are kept for the whole visit to the demo scene. They belong to that scene and
  // must not be used once the lobby has loaded.
  SceneObject* pauseButton = d.Find("MenuCanvas/MenuPanel/PauseButton");
  SceneObject* ratePanel = d.Find("MenuCanvas/RatePanel");
  if (!pauseButton || !ratePanel) {
    out << "  UNEXPECTED: the demo scene lacks its pause button or rating panel\n";
    return 1;
  }
  auto* pause = pauseButton->GetComponent<game::MenuPause>();
  d.PrintTexts();
  d.PrintEngine();
  PrintKeys(runtime, out);
  d.Expect(runtime.FindActive("EventSystem") != nullptr, "the menu panel adds an event system");
  d.Expect(runtime.FindActive("SkipButton") == nullptr, "the skip button is hidden");

  d.Step("Click on a transparent corner of the pause button");
  const Vec2 centre = d.Centre(*pauseButton);
  // 36 units on each axis puts the click about 51 from the centre, beyond the disc. This tests
  // that the press depends on the pixel hit and not just on the button's rectangle.
  d.Click(centre + Vec2(-36.0f, 36.0f));
  out << "  paused " << (pause->paused ? "yes" : "no") << "\n";
  d.PrintEngine();
  d.Expect(!pause->paused, "a transparent pixel does not press the button");

  d.Step("Click on the opaque disc of the pause button");
  d.Click(centre);
  out << "  paused " << (pause->paused ? "yes" : "no") << "\n";
  d.PrintEngine();
  // Pausing has three effects that belong together: the menu's flag, a time scale of 0 and a
  // silent listener.
  d.Expect(pause->paused && timeScale == 0.0f && listener.Volume() == 0.0f, "paused, frozen and silent");

  d.Step("Two seconds while paused: the tip's timer does not run");
  // Twice the tip's delay of one second, so a timer that ignored the frozen time scale would show
  // the tip and fail the check.
  d.RunFor(2.0f);
  d.PrintTexts();
  d.Expect(runtime.FindActive("Tip") == nullptr, "the tip stays hidden while paused");

  d.Step("Click the pause button again");
  d.Click(centre);
  d.PrintEngine();
  d.Expect(!pause->paused && timeScale == 1.0f, "running again");
  // Long enough for the tip's one second and the hint's two, with 0.2 s to spare, so one wait
  // serves both checks.
  d.RunFor(2.2f);
  d.PrintTexts();
  d.Expect(runtime.FindActive("Tip") != nullptr, "the tip shows a second after the start");
  d.Expect(runtime.FindActive("Hint") == nullptr, "the hint went after two seconds");

  d.Step("Utilities: start jingle, horn button, random props, removals");
  if (SceneObject* jingle = d.Find("Jingle")) {
    auto* src = jingle->GetComponent<engine::AudioSource>();
    out << "  jingle: " << (src->LastPlayedClip() ? src->LastPlayedClip()->name : "none")
        << (src->IsPlaying() ? " (playing)" : "") << "\n";
    d.Expect(src->PlayCount() == 1, "the jingle played once");
  }
  if (SceneObject* horn = d.Find("MenuCanvas/HornButton")) {
    auto* src = horn->GetComponent<engine::AudioSource>();
    // Kept so that the check compares a difference and holds whatever the source had played
    // before.
    const int before = src->PlayCount();
    d.Click(d.Centre(*horn));
    out << "  horn pressed: plays " << (src->LastPlayedClip() ? src->LastPlayedClip()->name : "none") << "\n";
    d.Expect(src->PlayCount() == before + 1, "one horn per press");
  }
  if (SceneObject* props = d.Find("GarageProps")) {
    out << "  garage props shown:";
    for (engine::Transform* child : props->GetTransform().Children())
      if (child->GetSceneObject().ActiveSelf()) out << " " << child->GetSceneObject().Name();
    out << "\n";
    d.Expect(!props->GetTransform().Find("Flags")->GetSceneObject().ActiveSelf(), "the last prop is never drawn");
  }
  d.Expect(d.Find("MenuCanvas/MobileSteering") == nullptr, "the touch steering is removed on desktop");
  // Together with the 2.2 s above this makes 3.2 s of running time since the resume, past the 3 s
  // the smoke is given. Shortening either wait could make the check come too early.
  d.RunFor(1.0f);
  d.Expect(d.Find("StartSmoke") == nullptr, "the start smoke is gone after 3 s");
  out << "  touch steering " << (d.Find("MenuCanvas/MobileSteering") ? "present" : "removed") << ", start smoke "
      << (d.Find("StartSmoke") ? "present" : "removed") << "\n";

  d.Step("Pause, Settings, Options: sensitivity 0.8, volume 0.6, quality Low, shadows on, fog on");
  d.Click(centre);
  d.Click(d.Centre(*d.Find("MenuCanvas/MenuPanel/PausePanel/SettingsButton")));
  d.Click(d.Centre(*d.Find(Settings("OptionsButton"))));
  SceneObject* options = d.Find(Settings("PanelOptions"));
  d.Expect(options && options->ActiveSelf(), "the options panel is shown");
  // The controls below are all reached through this panel, so the run stops here without it and
  // prints no summary.
  if (!options) return 1;
  // The sliders and the dropdown get their values directly, while shadows and fog are clicked like
  // a player would. Fetching each control through the panel ties the child names to the settings
  // screen.
  options->GetTransform().Find("Sensitivity")->GetSceneObject().GetComponent<engine::Slider>()->SetValue(0.8f);
  options->GetTransform().Find("Volume")->GetSceneObject().GetComponent<engine::Slider>()->SetValue(0.6f);
  options->GetTransform().Find("Quality")->GetSceneObject().GetComponent<engine::Dropdown>()->SetValue(1);
  d.Click(d.Centre(options->GetTransform().Find("Shadows")->GetSceneObject()));
  d.Click(d.Centre(options->GetTransform().Find("Fog")->GetSceneObject()));
  d.PrintTexts();
  d.PrintEngine();
  PrintKeys(runtime, out);
  // The stored words are compared exactly as they are spelled, "Trye" included. Changing the
  // spelling on one side only would break the match, and values already stored would no longer be
  // recognised.
  d.Expect(game::progress::Get(game::keys::ShadowsS) == "Trye" && game::progress::Get(game::keys::Fogs) == "FogTrue",
           "shadow and fog choices stored");
  // Closes from the inside out: the options, then the settings screen, then the pause panel. The
  // last click is the one that has to resume the game.
  d.Click(d.Centre(options->GetTransform().Find("CloseButton")->GetSceneObject()));
  d.Click(d.Centre(*d.Find(Settings("ContinueButton"))));
  d.Click(d.Centre(*d.Find("MenuCanvas/MenuPanel/PausePanel/ResumeButton")));
  d.Expect(!pause->paused, "resumed from the pause panel");

  d.Step("Rating prompt: ask later");
  d.Click(d.Centre(ratePanel->GetTransform().Find("AskLaterButton")->GetSceneObject()));
  out << "  rating panel " << (ratePanel->ActiveSelf() ? "shown" : "hidden") << "\n";
  d.Expect(!ratePanel->ActiveSelf(), "ask later closes the prompt");

  d.Step("Pause, then Settings, Exit: scene-list entry 1 loads 7 s later");
  // Paused first on purpose of the test: the exit then begins with time frozen, and the check on
  // the time scale at the end shows that it was released.
  d.Click(centre);
  d.Expect(pause->paused, "paused before the exit");
  d.Click(d.Centre(*d.Find("MenuCanvas/MenuPanel/PausePanel/SettingsButton")));
  d.Click(d.Centre(*d.Find(Settings("ExitButton"))));
  d.PrintEngine();
  PrintKeys(runtime, out);
  // The two waits bracket the 7 s delay: at 6.5 s the demo must still be active, and at 6.5 + 0.7
  // = 7.2 s the lobby must be. A load that came early or late fails one of the two checks.
  d.RunFor(6.5f);
  d.Expect(runtime.ActiveScene().Name() == kMenuDemoScene, "still in the demo 6.5 s after the exit");
  d.RunFor(0.7f);
  d.PrintTexts();
  d.PrintEngine();
  d.Expect(runtime.ActiveScene().Name() == kMenuDemoLobbyScene, "the lobby loaded");
  d.Expect(runtime.GetTime().timeScale == 1.0f, "the exit unfroze the game");
  out << "  (an exit made while paused leaves the listener silent until a settings panel re-applies the stored volume)\n";

  out << "\nscenes loaded:";
  for (const auto& s : d.Scenes()) out << " " << s;
  out << "\n" << (d.Ok() ? "menu demo: ok" : "menu demo: FAILED") << "\n";
  return d.Ok() ? 0 : 1;
}

}  // namespace content

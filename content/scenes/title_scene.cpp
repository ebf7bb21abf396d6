/*
 * Builds the title screen in code: a full-size canvas first, then the panels, labels and buttons
 * parented to it, with behaviours attached to the objects that carry them. Clicks reach those
 * behaviours through listeners that hold handles to them. The tip and the jingle are wired up by
 * setting fields on helper components.
 */
#include "content/scenes/title_scene.h"

#include "content/ui/ui_builder.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/menus/scene_links.h"
#include "game/menus/sound_players.h"
#include "game/menus/timed_objects.h"
#include "game/state/scene_names.h"
#include "game/menus/back_key.h"

namespace content {

using engine::Color;
using engine::SceneObject;
using engine::Handle;

using namespace menu_colors;

void BuildTitleScene(engine::Scene& scene) {
  engine::Runtime::BuildScope build(scene.GetRuntime());
  AddEventSystem(scene);
  SceneObject& canvas = UiRect(scene, "Canvas", nullptr, {960, 540}, {1920, 1080});
  engine::Transform* c = &canvas.GetTransform();
  // Rects are placed by their centre: {960, 540} is the middle of 1920 by 1080. The decoration is
  // no raycast target, so it cannot take a click meant for a button.
  UiPanel(scene, "Backdrop", c, {960, 540}, {1920, 1080}, Color(0.07f, 0.08f, 0.11f, 1.0f)).raycastTarget = false;
  UiPanel(scene, "Stripe", c, {960, 610}, {1920, 16}, Color(0.95f, 0.35f, 0.1f, 1.0f)).raycastTarget = false;
  UiLabel(scene, "Title", c, {960, 720}, {1200, 160}, "DRIFT", 150);
  UiLabel(scene, "Subtitle", c, {960, 560}, {1200, 60}, "Race. Slide. Earn XP.", 40);

  // Both buttons do their work through the scene-link behaviours, as a designer wires them.
  engine::Button& play = UiButton(scene, "PlayButton", c, {960, 400}, {420, 110}, "PLAY", kGo);
  Handle<game::LoadSceneManager> loader(play.GetSceneObject().AddComponent<game::LoadSceneManager>());
  // The listener captures a handle and tests it at click time, so a click after the component has
  // gone does nothing.
  play.onClick.AddListener([loader] { if (loader) loader->LoadSceneName(game::scenes::kMenu); });
  engine::Button& quit = UiButton(scene, "QuitButton", c, {960, 260}, {300, 80}, "QUIT", kDim);
  quit.GetSceneObject().AddComponent<game::BackTarget>();
  Handle<game::ApplicationManager> app(quit.GetSceneObject().AddComponent<game::ApplicationManager>());
  quit.onClick.AddListener([app] { if (app) app->Quit(); });

  SceneObject& tip = UiRect(scene, "Tip", c, {960, 120}, {1400, 50});
  UiLabel(scene, "Text", &tip.GetTransform(), {960, 120}, {1400, 50},
          "Tip: the handbrake starts a drift; every drift you finish pays XP", 30);
  tip.SetActive(false);
  // The timer sits on an object of its own because the tip itself is switched off here.
  scene.CreateObject("TipTimer", c).AddComponent<game::activeSceneObject>().timerobject = tip;

  SceneObject& jingle = scene.CreateObject("Jingle");
  // Automatic playback is off: the clip is handed to AudioWin, not to the source.
  jingle.AddComponent<engine::AudioSource>().playWhenEnabled = false;
  jingle.AddComponent<game::AudioWin>().audioWin = engine::AudioClip::Create("menu_jingle", 2.5f);
}

}  // namespace content

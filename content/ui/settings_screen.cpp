/*
 * Builds the pause and settings screen and the rating prompt from the shared widget builders. Each
 * function makes a root object, adds the game component that does the work, and connects the
 * widgets to that component's methods. The listeners hold handles and look the component up on
 * each call. The pause component is also given its options panel, sliders, dropdown, toggles and
 * click source, since its handlers are called without the new value. Starting values are set
 * without notification or before a listener is attached, so building the screen calls none of
 * those handlers.
 */
#include "content/ui/settings_screen.h"

#include <functional>
#include <string>

#include "content/ui/ui_builder.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/quality_settings.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/menus/pause_menu_scr.h"
#include "game/menus/rating_android.h"
#include "game/menus/back_key.h"

namespace content {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Handle;
using engine::Vec2;

using namespace menu_colors;

// Binds a member function to a handle, both copied into the returned function because it outlives
// this call. A click that arrives after the component is gone finds a null pointer and does
// nothing.
template <class T, class Fn>
std::function<void()> Call(Handle<T> target, Fn fn) {
  return [target, fn] {
    if (T* t = target.Get()) (t->*fn)();
  };
}

// One row of the options panel: a caption on the left, the widget's rectangle on the right.
SceneObject& Row(engine::Scene& scene, const char* name, SceneObject& panel, Vec2 centre, float y, const char* caption) {
  // The caption is a sibling of the widget under the panel, not its child. Relative to `centre.x`
  // it covers -260 to -40 and the widget -30 to 250, which leaves a gap of 10 pixels.
  UiLabel(scene, std::string(name) + "Caption", &panel.GetTransform(), {centre.x - 150, y}, {220, 44}, caption, 26,
          engine::TextAnchor::MiddleLeft);
  // A clear image: the row's hit area for taps and drags; the widget draws itself.
  return UiPanel(scene, name, &panel.GetTransform(), {centre.x + 110, y}, {280, 44}, Color::Clear()).GetSceneObject();
}

}  // namespace

SceneObject& BuildSettingsScreen(engine::Scene& scene, engine::Transform* parent, Vec2 c) {
  engine::Runtime& rt = scene.GetRuntime();
  SceneObject& root = UiRect(scene, "PauseScreen", parent, c, {900, 560});
  auto& scr = root.AddComponent<game::PauseMenuScr>();
  Handle<game::PauseMenuScr> s(scr);
  using P = game::PauseMenuScr;
  engine::Transform* r = &root.GetTransform();
  const float bx = c.x - 300;
  UiButton(scene, "ContinueButton", r, {bx, c.y + 150}, {260, 70}, "CONTINUE", kButton, Call(s, &P::ContinueF))
      .GetSceneObject()
      .AddComponent<game::BackTarget>();
  UiButton(scene, "OptionsButton", r, {bx, c.y + 60}, {260, 70}, "OPTIONS", kButton, Call(s, &P::OptionsF));
  UiButton(scene, "SaveButton", r, {bx, c.y - 30}, {260, 70}, "SAVE", kButton, Call(s, &P::SaveProgressF));
  UiButton(scene, "ExitButton", r, {bx, c.y - 120}, {260, 70}, "EXIT", kDim, Call(s, &P::GameExitF));

  const Vec2 oc{c.x + 150, c.y};
  engine::Image& options = UiPanel(scene, "PanelOptions", r, oc, {560, 520}, kPanel);
  SceneObject& o = options.GetSceneObject();
  scr.PanelOptions = o;
  UiLabel(scene, "Title", &o.GetTransform(), {oc.x, oc.y + 220}, {500, 50}, "OPTIONS", 36);

  // Makes a row with a slider that starts at its maximum, 1.5 for Sensitivity and 1 for Volume.
  // The listener copies `s` and `changed` because it lives on after this lambda's captured
  // references have ended.
  auto slider = [&](const char* name, float y, const char* caption, float min, float max, void (P::*changed)()) {
    SceneObject& row = Row(scene, name, o, oc, y, caption);
    auto& sl = row.AddComponent<engine::Slider>();
    sl.minValue = min;
    sl.maxValue = max;
    sl.SetValueWithoutNotify(max);
    sl.onValueChanged.AddListener([s, changed](float) {
      if (P* p = s.Get()) (p->*changed)();
    });
    return &sl;
  };
  // The same pattern as the sliders: the toggle starts off, and its listener drops the new state
  // and just calls the handler.
  auto toggle = [&](const char* name, float y, const char* caption, void (P::*changed)()) {
    SceneObject& row = Row(scene, name, o, oc, y, caption);
    auto& t = row.AddComponent<engine::Toggle>();
    t.SetIsOnWithoutNotify(false);
    t.onValueChanged.AddListener([s, changed](bool) {
      if (P* p = s.Get()) (p->*changed)();
    });
    return &t;
  };
  scr.mousesenseslider = slider("Sensitivity", oc.y + 150, "SENSITIVITY", 0.1f, 1.5f, &P::mousesenschanged);
  // Built by hand because a dropdown needs a visible field: the row's clear image is recoloured
  // and a label is laid over it.
  SceneObject& quality = Row(scene, "Quality", o, oc, oc.y + 85, "QUALITY");
  quality.GetComponent<engine::Image>()->color = kField;
  auto& dropdown = quality.AddComponent<engine::Dropdown>();
  // The label covers -20 to 220 about `oc.x` inside a field from -30 to 250, so the text starts 10
  // pixels in from the left edge.
  engine::Text& caption = UiLabel(scene, "Caption", &quality.GetTransform(), {oc.x + 100, oc.y + 85}, {240, 44}, "", 24,
                                  engine::TextAnchor::MiddleLeft);
  caption.color = Color(0.1f, 0.1f, 0.12f, 1.0f);
  dropdown.captionText = caption;
  // The options go in before the listener is attached, so filling the list cannot reach
  // `DropDownChange`.
  dropdown.AddOptions(rt.Service<engine::QualitySettings>().Names());
  dropdown.onValueChanged.AddListener([s](int) {
    if (s) s->DropDownChange();
  });
  scr.dropdownquality = dropdown;
  scr.audioslider = slider("Volume", oc.y + 20, "VOLUME", 0.0f, 1.0f, &P::AdjustVolume);
  scr.shadowstoggle = toggle("Shadows", oc.y - 45, "SHADOWS", &P::ShadowsChangedboolean);
  scr.fogtoggle = toggle("Fog", oc.y - 110, "FOG", &P::FogChangedboolean);
  UiButton(scene, "CloseButton", &o.GetTransform(), {oc.x, oc.y - 195}, {240, 64}, "CLOSE", kDim,
           Call(s, &P::CloseOptionsF))
      .GetSceneObject()
      .AddComponent<game::BackTarget>();
  o.SetActive(false);

  auto& click = scene.CreateObject("ClickSound", r).AddComponent<engine::AudioSource>();
  click.playWhenEnabled = false;
  click.clip = engine::AudioClip::Create("ui_click", 0.1f);
  scr.audioforplayclip = click;
  return root;
}

// The component sits on the panel itself. The buttons are 160 wide and 175 apart, so they have
// gaps of 15 and cover 510 of the panel's 540 pixels.
SceneObject& BuildRatingPrompt(engine::Scene& scene, engine::Transform* parent, Vec2 c) {
  engine::Image& panel = UiPanel(scene, "RatePanel", parent, c, {540, 150}, kPanel);
  SceneObject& p = panel.GetSceneObject();
  auto& rating = p.AddComponent<game::RatingAndroid>();
  Handle<game::RatingAndroid> r(rating);
  using R = game::RatingAndroid;
  UiLabel(scene, "Question", &p.GetTransform(), {c.x, c.y + 38}, {520, 44}, "Enjoying the drift? Rate us on the store!", 24);
  UiButton(scene, "RateNowButton", &p.GetTransform(), {c.x - 175, c.y - 30}, {160, 56}, "RATE NOW", kButton,
           Call(r, &R::OkRateNow));
  UiButton(scene, "AskLaterButton", &p.GetTransform(), {c.x, c.y - 30}, {160, 56}, "LATER", kDim, Call(r, &R::OkAskLater))
      .GetSceneObject()
      .AddComponent<game::BackTarget>();
  UiButton(scene, "NeverAskButton", &p.GetTransform(), {c.x + 175, c.y - 30}, {160, 56}, "NEVER", kDim,
           Call(r, &R::OkNeverAsk));
  return p;
}

}  // namespace content

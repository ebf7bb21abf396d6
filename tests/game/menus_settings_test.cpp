/*
 * Drives the pause screen's settings through real widgets and checks three places for each change:
 * the engine service, the widget and the store. Loading the Race scene builds a new screen, whose
 * script reads the stored settings, puts them into the widgets and applies them. The services and
 * the store are held by the runtime and carry over between loads, so tests prepare them before
 * StartRace. The later tests cover the exit button, whose delayed scene load belongs to the
 * script's object, and the interplay with the pause button's muting.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/menus/menu_pause.h"
#include "game/menus/pause_menu_scr.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"

namespace {

using engine::ShadowQuality;
using engine::Vec3;
using game::PauseMenuScr;
namespace keys = game::keys;
namespace progress = game::progress;

// The pause screen of a race: the options widgets bound to the panel's operations.
struct SettingsUi {
  // Handles rather than pointers, because a reload of Race replaces the objects behind them.
  engine::Handle<PauseMenuScr> scr;
  engine::Handle<engine::SceneObject> panelOptions;
  engine::Handle<engine::Slider> volume, sens;
  engine::Handle<engine::Dropdown> quality;
  engine::Handle<engine::Toggle> shadows, fog;
};

// The root and its script come first, since the widgets are parented to the one and call the
// other. Each widget is stored twice, in the script's field and in the returned struct, so a test
// can move the very widget the script reads.
SettingsUi BuildSettings(engine::Runtime& rt) {
  SettingsUi ui;
  engine::SceneObject& root = rt.CreateObject("PauseScreen");
  auto& scr = root.AddComponent<PauseMenuScr>();
  // The listeners capture this handle by value and test it before calling, so a widget event that
  // arrives after the script is gone does nothing.
  engine::Handle<PauseMenuScr> h(scr);
  ui.scr = h;

  engine::SceneObject& panel = rt.CreateObject("PanelOptions", &root.GetTransform());
  panel.SetActive(false);
  ui.panelOptions = &panel;
  scr.PanelOptions = &panel;

  auto& sens = rt.CreateObject("Sensitivity", &root.GetTransform()).AddComponent<engine::Slider>();
  // The range decides what the tests see stored: a default of 2 ends as 1.5, and a stored 0 ends
  // as 0.1.
  sens.minValue = 0.1f;
  sens.maxValue = 1.5f;
  sens.SetValueWithoutNotify(1.0f);
  sens.onValueChanged.AddListener([h](float) { if (h) h->mousesenschanged(); });
  scr.mousesenseslider = &sens;
  ui.sens = &sens;

  auto& quality = rt.CreateObject("Quality", &root.GetTransform()).AddComponent<engine::Dropdown>();
  // The options are the quality level names in order, so the drop-down's index is the quality
  // level itself.
  quality.AddOptions(rt.Service<engine::QualitySettings>().Names());
  quality.onValueChanged.AddListener([h](int) { if (h) h->DropDownChange(); });
  scr.dropdownquality = &quality;
  ui.quality = &quality;

  auto& volume = rt.CreateObject("Volume", &root.GetTransform()).AddComponent<engine::Slider>();
  volume.SetValueWithoutNotify(0.5f);
  volume.onValueChanged.AddListener([h](float) { if (h) h->AdjustVolume(); });
  scr.audioslider = &volume;
  ui.volume = &volume;

  // No starting value is set here, unlike for fog below; the test with unrecognised texts relies
  // on this toggle being on by default.
  auto& shadows = rt.CreateObject("Shadows", &root.GetTransform()).AddComponent<engine::Toggle>();
  shadows.onValueChanged.AddListener([h](bool) { if (h) h->ShadowsChangedboolean(); });
  scr.shadowstoggle = &shadows;
  ui.shadows = &shadows;

  auto& fog = rt.CreateObject("Fog", &root.GetTransform()).AddComponent<engine::Toggle>();
  fog.SetIsOnWithoutNotify(false);
  fog.onValueChanged.AddListener([h](bool) { if (h) h->FogChangedboolean(); });
  scr.fogtoggle = &fog;
  ui.fog = &fog;
  return ui;
}

class SettingsPanelTest : public testing_support::RuntimeTest {
 protected:
  SettingsUi ui;
  engine::Store& store = runtime.GetStore();
  engine::QualitySettings& quality = runtime.Service<engine::QualitySettings>();
  engine::RenderSettings& render = runtime.Service<engine::RenderSettings>();
  engine::AudioListener& listener = runtime.Service<engine::AudioListener>();

  SettingsPanelTest() {
    runtime.AddScene("Boot", [](engine::Scene&) {});
    runtime.AddScene("Lobby", [](engine::Scene&) {});  // entry 1: where exit leads
    // The builder overwrites the fixture's handles, so after StartRace they refer to the newest
    // screen. Adding a scene before Lobby would shift the entry that exit loads.
    runtime.AddScene("Race", [this](engine::Scene&) { ui = BuildSettings(runtime); });
  }
  void StartRace() {
    runtime.LoadScene("Race");
    Frames(1);
  }
  std::string Scene() { return runtime.ActiveScene().Name(); }

  // Checks the splits and the offset as well as the mode, so a value left over from a quality
  // level is noticed.
  void ExpectShadowsOff() {
    EXPECT_EQ(quality.shadows, ShadowQuality::Disable);
    EXPECT_EQ(quality.shadowCascades, 0);
    EXPECT_EQ(quality.shadowDistance, 0.0f);
    EXPECT_EQ(quality.shadowNearPlaneOffset, 0.0f);
    EXPECT_EQ(quality.shadowCascade2Split, 0.0f);
    EXPECT_EQ(quality.shadowCascade4Split, Vec3(0, 0, 0));
  }
  void ExpectShadowsOn() {
    EXPECT_EQ(quality.shadows, ShadowQuality::All);
    EXPECT_EQ(quality.shadowCascades, 1);
    EXPECT_EQ(quality.shadowDistance, 15.0f);
    EXPECT_EQ(quality.shadowNearPlaneOffset, 2.0f);
    EXPECT_FLOAT_EQ(quality.shadowCascade2Split, 1.0f / 3.0f);
    // The split points are running sums of slices that double in size: 1, 1+2 and 1+2+4
    // fifteenths, which leaves 8 fifteenths for the last slice.
    EXPECT_FLOAT_EQ(quality.shadowCascade4Split.x, 1.0f / 15.0f);
    EXPECT_FLOAT_EQ(quality.shadowCascade4Split.y, 3.0f / 15.0f);
    EXPECT_FLOAT_EQ(quality.shadowCascade4Split.z, 7.0f / 15.0f);
  }
  // Compares with the level's own table instead of fixed numbers, to show that the shadow switch
  // has not been laid over the level.
  void ExpectLevelShadows(int level) {
    const auto& l = quality.Level(level);
    EXPECT_EQ(quality.shadows, l.shadows);
    EXPECT_EQ(quality.shadowCascades, l.shadowCascades);
    EXPECT_EQ(quality.shadowDistance, l.shadowDistance);
  }
};

TEST_F(SettingsPanelTest, EmptyStoreStoresTheClampedDefaultsAndTurnsShadowsAndFogOff) {
  // Fog on and level 0 are the opposite of the expected result, so the checks pass only if the
  // script really changes both.
  render.fog = true;
  quality.SetQualityLevel(0);
  StartRace();
  // The fallback of -1 lies outside the valid values, so a key that was not written cannot pass
  // for a default.
  EXPECT_FLOAT_EQ(store.GetFloat("SensX", -1), 1.5f) << "2 limited by the slider";
  EXPECT_FLOAT_EQ(store.GetFloat("VolumenMaster", -1), 1.0f);
  EXPECT_EQ(store.GetInt("QualitySettingsS", -1), 3);
  // The stored words are compared literally, odd spelling included, because a player's existing
  // store holds exactly these texts.
  EXPECT_EQ(store.GetString("ShadowsS"), "Frye");
  EXPECT_EQ(store.GetString("fogs"), "FogFalse");
  EXPECT_FLOAT_EQ(listener.Volume(), 1.0f);
  EXPECT_EQ(quality.QualityLevel(), 3);
  EXPECT_TRUE(quality.LastApplyExpensiveChanges());
  ExpectShadowsOff();
  EXPECT_FALSE(render.fog);
  EXPECT_FALSE(ui.shadows->IsOn());
  EXPECT_FALSE(ui.fog->IsOn());
  EXPECT_FALSE(store.HasKey("ScaredExit"));
}

// Level 5 is applied along with its own shadows, and the stored switch has to win over them, so
// the quality must be applied before the shadow choice.
TEST_F(SettingsPanelTest, StoredSettingsAreReappliedWithTheShadowChoiceOverTheQualityLevel) {
  progress::Set(keys::SensX, 0.7f);
  progress::Set(keys::VolumenMaster, 0.4f);
  progress::Set(keys::QualitySettingsS, 5);
  progress::Set(keys::ShadowsS, keys::kShadowsOn);
  progress::Set(keys::Fogs, keys::kFogOn);
  StartRace();
  EXPECT_FLOAT_EQ(ui.sens->Value(), 0.7f);
  EXPECT_FLOAT_EQ(ui.volume->Value(), 0.4f);
  EXPECT_FLOAT_EQ(listener.Volume(), 0.4f);
  EXPECT_EQ(ui.quality->Value(), 5);
  EXPECT_EQ(quality.QualityLevel(), 5);
  ExpectShadowsOn();  // not the Ultra level's 4 cascades at 150
  EXPECT_TRUE(ui.shadows->IsOn());
  EXPECT_TRUE(ui.fog->IsOn());
  EXPECT_TRUE(render.fog);
  EXPECT_EQ(progress::Get(keys::ShadowsS), "Trye");
  EXPECT_EQ(progress::Get(keys::Fogs), "FogTrue");
}

TEST_F(SettingsPanelTest, OutOfRangeStoredNumbersAreLimitedByTheWidgetsAndStoredBack) {
  // Traced through the widgets: quality 9 becomes 5, the last option; volume -3 becomes 0;
  // sensitivity 0 becomes 0.1. The limited values replace the stored ones.
  progress::Set(keys::QualitySettingsS, 9);
  progress::Set(keys::VolumenMaster, -3.0f);
  progress::Set(keys::SensX, 0.0f);
  StartRace();
  EXPECT_EQ(quality.QualityLevel(), 5);
  EXPECT_EQ(progress::Get(keys::QualitySettingsS), 5);
  EXPECT_EQ(listener.Volume(), 0.0f);
  EXPECT_EQ(progress::Get(keys::VolumenMaster), 0.0f);
  EXPECT_FLOAT_EQ(progress::Get(keys::SensX), 0.1f);
}

TEST_F(SettingsPanelTest, UnrecognisedShadowOrFogTextsChangeNothingAndStay) {
  struct Case {
    const char* shadows;
    const char* fog;
  };
  for (const Case c : {Case{"True", "FogTrue"}, Case{"Trye", "fogtrue"}, Case{"", ""}}) {
    SCOPED_TRACE(std::string(c.shadows) + "/" + c.fog);
    // With the quality key gone, the script falls back to level 3, which is why the shadows are
    // compared with that level below.
    store.DeleteAll();
    // The render settings survive a reload, so fog left on by an earlier case has to be cleared
    // here.
    render.fog = false;
    progress::Set(keys::ShadowsS, c.shadows);
    progress::Set(keys::Fogs, c.fog);
    StartRace();
    const bool shadowsKnown = std::string(c.shadows) == "Trye";
    const bool fogKnown = std::string(c.fog) == "FogTrue";
    if (shadowsKnown) ExpectShadowsOn();
    else ExpectLevelShadows(3);
    // On in all the cases: a recognised text switches it on and an unknown one leaves the scene's
    // value, which is on too.
    EXPECT_EQ(ui.shadows->IsOn(), true) << "the scene's value: on";
    EXPECT_EQ(ui.fog->IsOn(), fogKnown) << "unknown: the scene's value, off";
    EXPECT_EQ(render.fog, fogKnown);
    EXPECT_EQ(progress::Get(keys::ShadowsS), c.shadows);
    EXPECT_EQ(progress::Get(keys::Fogs), c.fog);
  }
}

TEST_F(SettingsPanelTest, WidgetChangesApplyAndStoreAtOnce) {
  StartRace();
  ui.sens->SetValue(0.9f);
  EXPECT_FLOAT_EQ(progress::Get(keys::SensX), 0.9f);
  ui.volume->SetValue(0.35f);
  EXPECT_FLOAT_EQ(listener.Volume(), 0.35f);
  EXPECT_FLOAT_EQ(progress::Get(keys::VolumenMaster), 0.35f);
  ui.fog->SetIsOn(true);
  EXPECT_TRUE(render.fog);
  EXPECT_EQ(progress::Get(keys::Fogs), "FogTrue");
  ui.fog->SetIsOn(false);
  EXPECT_FALSE(render.fog);
  EXPECT_EQ(progress::Get(keys::Fogs), "FogFalse");

  ui.shadows->SetIsOn(true);
  ExpectShadowsOn();
  EXPECT_EQ(progress::Get(keys::ShadowsS), "Trye");
  // The drop-down alone brings its level's own shadows and does not re-apply the switch.
  ui.quality->SetValue(4);
  EXPECT_EQ(quality.QualityLevel(), 4);
  EXPECT_TRUE(quality.LastApplyExpensiveChanges());
  EXPECT_EQ(progress::Get(keys::QualitySettingsS), 4);
  ExpectLevelShadows(4);
  EXPECT_EQ(progress::Get(keys::ShadowsS), "Trye");
  ui.shadows->SetIsOn(false);
  ExpectShadowsOff();
  EXPECT_EQ(progress::Get(keys::ShadowsS), "Frye");
}

TEST_F(SettingsPanelTest, OptionsButtonsShowAndHideThePanel) {
  StartRace();
  ui.scr->OptionsF();
  EXPECT_TRUE(ui.panelOptions->ActiveSelf());
  ui.scr->CloseOptionsF();
  EXPECT_FALSE(ui.panelOptions->ActiveSelf());
}

// The clock is stopped first, so GameExitF has to restore the time scale itself. The load must
// fall between 6.9 and 7.1 seconds after the press.
TEST_F(SettingsPanelTest, ExitWhilePausedLoadsSceneListEntryOneSevenSecondsLater) {
  StartRace();
  runtime.GetTime().timeScale = 0.0f;
  ui.scr->GameExitF();
  EXPECT_EQ(progress::Get(keys::ScaredExit), 1);
  EXPECT_EQ(runtime.GetTime().timeScale, 1.0f);
  RunFor(6.9f);
  EXPECT_EQ(Scene(), "Race");
  RunFor(0.2f);
  EXPECT_EQ(Scene(), "Lobby");
  EXPECT_EQ(runtime.GetTime().timeScale, 1.0f);
}

// StartRace builds a new script each time, so the count can only go on from the stored value.
TEST_F(SettingsPanelTest, ExitsAreCountedAcrossVisits) {
  for (int i = 1; i <= 3; ++i) {
    StartRace();
    ui.scr->GameExitF();
    EXPECT_EQ(progress::Get(keys::ScaredExit), i);
    RunFor(7.5f);
    EXPECT_EQ(Scene(), "Lobby");
  }
}

TEST_F(SettingsPanelTest, PressingExitTwiceCountsTwoExits) {
  StartRace();
  ui.scr->GameExitF();
  ui.scr->GameExitF();
  EXPECT_EQ(progress::Get(keys::ScaredExit), 2);
  // A second press does not replace the first wait; both run, and the scene still changes to
  // Lobby.
  EXPECT_EQ(ui.scr->RunningRoutines("talvoisscared"), 2);
  RunFor(7.5f);
  EXPECT_EQ(Scene(), "Lobby");
}

// The wait is bound to the script's object and ends when that is deactivated: 3 + 6 seconds is
// well past 7, yet Race stays. The exit was counted at the press, so the 1 remains.
TEST_F(SettingsPanelTest, HidingThePanelDuringTheWaitCancelsTheExit) {
  StartRace();
  ui.scr->GameExitF();
  RunFor(3.0f);
  ui.scr->GetSceneObject().SetActive(false);
  RunFor(6.0f);
  EXPECT_EQ(Scene(), "Race");
  EXPECT_EQ(progress::Get(keys::ScaredExit), 1);
}

// MenuOn mutes and MenuOff brings back the volume heard before it. Here 0.8 is muted to 0, the
// slider sets and stores 0.3, and MenuOff returns the listener to 0.8 without touching the stored
// 0.3.
TEST_F(SettingsPanelTest, VolumeMovedWhilePausedIsUndoneByTheUnpause) {
  StartRace();
  auto& button = runtime.CreateObject("PauseButton").AddComponent<game::MenuPause>();
  ui.volume->SetValue(0.8f);
  button.MenuOn();
  EXPECT_EQ(listener.Volume(), 0.0f);
  ui.volume->SetValue(0.3f);
  EXPECT_FLOAT_EQ(listener.Volume(), 0.3f);
  button.MenuOff();
  EXPECT_FLOAT_EQ(listener.Volume(), 0.8f);
  EXPECT_FLOAT_EQ(progress::Get(keys::VolumenMaster), 0.3f) << "the store keeps the slider's value";
}

}  // namespace

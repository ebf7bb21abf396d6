/*
 * Exercises the small menu components one at a time: scene and link buttons, sound players, timed
 * show, hide and destroy helpers, the random child picker and the hider of named elements. What
 * matters in most tests is when a component acts, either as it is created, on its first frame or
 * after a delay in game time. Make and BuildScope hold creation back until the fields are set, and
 * Frames and RunFor then move the clock. Handles are used wherever a test must see that an object
 * is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/cant_change_mode.h"
#include "game/menus/disable_destroy_vesk_by_name.h"
#include "game/menus/enable_random_child_vesk.h"
#include "game/menus/press_handler1.h"
#include "game/menus/scene_links.h"
#include "game/menus/sound_players.h"
#include "game/menus/timed_objects.h"
#include "runtime_fixture.h"
#include "vehicle_kit/drift_source.h"

namespace {

using engine::SceneObject;
using engine::Handle;

class UtilityTest : public testing_support::RuntimeTest {
 protected:
  // An object built with its fields set before on-create, as a scene would have it.
  template <class T, class Setup>
  T& Make(const std::string& name, Setup setup) {
    // The scope stays open until the function returns, so setup fills the fields before the
    // component's on-create runs. Without it, a component that reads its fields on creation would
    // find the defaults.
    engine::Runtime::BuildScope scope(runtime);
    T& c = Create(name).AddComponent<T>();
    setup(c);
    return c;
  }
  SceneObject& Inactive(const std::string& name, engine::Transform* parent = nullptr) {
    SceneObject& o = Create(name, parent);
    o.SetActive(false);
    return o;
  }
};

// ---- buttons that leave the screen ------------------------------------------

TEST_F(UtilityTest, SceneButtonsLoadByNameAndUnknownNamesKeepTheScene) {
  runtime.AddScene("_Menu", [](engine::Scene&) {});
  runtime.AddScene("Drift_City", [](engine::Scene&) {});
  runtime.LoadScene("_Menu");
  Frames(1);

  Create("Back").AddComponent<game::LoadLevelBack>().LoadLevel("Drift_City");
  Frames(1);
  EXPECT_EQ(runtime.ActiveScene().Name(), "Drift_City");

  Create("Next").AddComponent<game::LoadSceneManager>().LoadSceneName("_Menu");
  Frames(1);
  EXPECT_EQ(runtime.ActiveScene().Name(), "_Menu");

  // Clears the earlier output so that the count below covers just the two failed loads, one line
  // each.
  log.Clear();
  // Scene names are case-sensitive: "_menu" does not match the registered "_Menu".
  Create("Broken").AddComponent<game::LoadSceneManager>().LoadSceneName("_menu");
  Create("Broken2").AddComponent<game::LoadLevelBack>().LoadLevel("Nowhere");
  Frames(1);
  EXPECT_EQ(runtime.ActiveScene().Name(), "_Menu");
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(UtilityTest, LinkOpensHttpAddressesOnlyAndQuitAsksTheApplication) {
  auto& app = runtime.Service<engine::Application>();
  auto& link = Create("MoreGames").AddComponent<game::LinkMobile>();
  // Of the three, only the first is opened. The file address is refused for its scheme, and the
  // last one is refused although it starts with https, because of what follows the host.
  link.moreGames("https://example.com/games");
  link.moreGames("file:///etc/passwd");
  link.moreGames("https://example.com/a b; rm -rf ~");
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{"https://example.com/games"});

  EXPECT_FALSE(app.QuitRequested());
  Create("Quit").AddComponent<game::ApplicationManager>().Quit();
  EXPECT_TRUE(app.QuitRequested());
}

TEST_F(UtilityTest, PressHandlerFiresOnceOnEveryPointerDownAndNotOnRelease) {
  auto& events = Create("EventSystem").AddComponent<engine::EventSystem>();
  SceneObject& button = Create("Gas");
  auto& rect = button.AddComponent<engine::RectTransform>();
  // The later positions are chosen around this point: (110, 90) still lies on the element and
  // (400, 400) is far off it.
  rect.anchoredPosition = {100.0f, 100.0f};
  button.AddComponent<engine::Image>();
  auto& handler = button.AddComponent<game::PressHandler1>();
  int presses = 0;
  handler.OnPress.AddListener([&] { ++presses; });
  Frames(1);

  events.PointerDown({100.0f, 100.0f});
  EXPECT_EQ(presses, 1);
  events.PointerUp({100.0f, 100.0f});
  EXPECT_EQ(presses, 1);
  // A click is a press and a release together, so the count must rise by one, not two.
  events.Click({110.0f, 90.0f});
  EXPECT_EQ(presses, 2);
  events.PointerDown({400.0f, 400.0f});  // off the element
  EXPECT_EQ(presses, 2);
}

// ---- sounds ---------------------------------------------------------------

TEST_F(UtilityTest, AudioWinPlaysItsClipOnTheFirstFrame) {
  auto clip = engine::AudioClip::Create("win", 2.0f);
  auto& win = Make<game::AudioWin>("Win", [&](game::AudioWin& w) { w.audioWin = clip; });
  // The source may be added after the component, because AudioWin does not need it until its first
  // frame.
  auto& source = win.GetSceneObject().AddComponent<engine::AudioSource>();
  // Keeps the source from starting by itself, so that the one counted play must come from
  // AudioWin.
  source.playWhenEnabled = false;
  EXPECT_EQ(source.PlayCount(), 0);
  Frames(1);
  EXPECT_EQ(source.clip, clip);
  EXPECT_EQ(source.LastPlayedClip(), clip);
  EXPECT_EQ(source.PlayCount(), 1);
  EXPECT_TRUE(source.IsPlaying());
}

TEST_F(UtilityTest, RandomSoundCanPlayEachOfItsClips) {
  const std::vector<std::shared_ptr<engine::AudioClip>> clips = {
      engine::AudioClip::Create("shot1", 0.3f), engine::AudioClip::Create("shot2", 0.3f),
      engine::AudioClip::Create("shot3", 0.3f)};
  std::set<std::string> played;
  // The clip is picked when the component starts, so each round needs a new object. With an even
  // pick among three clips, the chance of missing a given one in 60 rounds is (2/3)^60, about 3 in
  // 100 billion.
  for (int i = 0; i < 60; ++i) {
    SceneObject& o = Create("Gun");
    auto& source = o.AddComponent<engine::AudioSource>();
    source.playWhenEnabled = false;
    auto& sound = o.AddComponent<game::RandomSound>();
    // Filling the list after AddComponent is early enough, since the pick waits for the first
    // frame.
    sound.shoot = clips;
    Frames(1);
    EXPECT_EQ(sound.audioSource.Get(), &source);
    ASSERT_TRUE(sound.shootClip);
    EXPECT_EQ(source.LastPlayedClip(), sound.shootClip);
    EXPECT_EQ(source.PlayCount(), 1);
    played.insert(sound.shootClip->name);
    runtime.Destroy(o);
  }
  EXPECT_EQ(played, (std::set<std::string>{"shot1", "shot2", "shot3"}));
}

// With an empty list there is nothing to pick from, so the clip field stays empty and the source
// is not played.
TEST_F(UtilityTest, RandomSoundWithoutClipsStaysSilent) {
  SceneObject& o = Create("Gun");
  auto& source = o.AddComponent<engine::AudioSource>();
  auto& sound = o.AddComponent<game::RandomSound>();
  Frames(2);
  EXPECT_FALSE(sound.shootClip);
  EXPECT_EQ(source.PlayCount(), 0);
}

// ---- delays ---------------------------------------------------------------

TEST_F(UtilityTest, ActiveSceneObjectShowsItsTargetAfterTheDefaultDelay) {
  SceneObject& target = Inactive("Banner");
  auto& shower = Make<game::activeSceneObject>("Timer", [&](auto& a) { a.timerobject = &target; });
  // The odd millisecond matters below: after exactly 1.0 second the target is still hidden, and
  // the next frame passes the limit.
  EXPECT_FLOAT_EQ(shower.time, 1.001f);
  Frames(1);  // first frame: the wait starts
  RunFor(1.0f);
  EXPECT_FALSE(target.ActiveSelf()) << "1.000 s after the first frame";
  Frames(1);
  EXPECT_TRUE(target.ActiveSelf());
  EXPECT_EQ(shower.RunningRoutines("startToShow"), 0);
}

TEST_F(UtilityTest, ActiveSceneObjectNeverShowsWhilePaused) {
  SceneObject& target = Inactive("Banner");
  Make<game::activeSceneObject>("Timer", [&](auto& a) { a.timerobject = &target; });
  Frames(1);
  runtime.GetTime().timeScale = 0.0f;
  RunFor(5.0f);
  EXPECT_FALSE(target.ActiveSelf());
  runtime.GetTime().timeScale = 1.0f;
  RunFor(1.1f);
  EXPECT_TRUE(target.ActiveSelf());
}

// Deactivation ends the wait after 0.2 of its 0.5 seconds. Activating the object again does not
// start a new one, so even two more seconds leave the target hidden.
TEST_F(UtilityTest, ActiveSceneObjectDeactivatedBeforeTheDelayIsCancelledForGood) {
  SceneObject& target = Inactive("Banner");
  auto& shower = Make<game::activeSceneObject>("Timer", [&](auto& a) {
    a.timerobject = &target;
    a.time = 0.5f;
  });
  Frames(1);
  RunFor(0.2f);
  shower.GetSceneObject().SetActive(false);
  RunFor(0.5f);
  shower.GetSceneObject().SetActive(true);
  RunFor(2.0f);
  EXPECT_FALSE(target.ActiveSelf());
}

TEST_F(UtilityTest, DisableAfterXSecondsSwitchesItsOwnObjectOffInGameTime) {
  auto& d = Make<game::DisableAfterXSecondsV1>("Hint", [](auto&) {});
  EXPECT_FLOAT_EQ(d.lifeTime, 2.0f);
  // Pausing before the first frame shows that even a wait begun during the pause stands still.
  // Once unpaused, it has to end between 1.9 and 2.1 seconds.
  runtime.GetTime().timeScale = 0.0f;
  RunFor(3.0f);
  EXPECT_TRUE(d.GetSceneObject().ActiveSelf()) << "paused: the wait does not advance";
  runtime.GetTime().timeScale = 1.0f;
  RunFor(1.9f);
  EXPECT_TRUE(d.GetSceneObject().ActiveSelf());
  RunFor(0.2f);
  EXPECT_FALSE(d.GetSceneObject().ActiveSelf());
}

TEST_F(UtilityTest, DestroyAfterRemovesItsObjectAfterTheDelay) {
  auto& d = Make<game::DestroyAfterVESK>("Smoke", [](auto&) {});
  EXPECT_FLOAT_EQ(d.destroyAfter, 15.0f);
  // A handle turns empty when its object is destroyed, which a plain reference could not show.
  Handle<SceneObject> smoke(d.GetSceneObject());
  Frames(1);
  RunFor(14.9f);
  EXPECT_TRUE(smoke);
  RunFor(0.2f);
  EXPECT_FALSE(smoke);
}

TEST_F(UtilityTest, DestroyMobileControlRemovesItsTargetAtTheEndOfTheFirstFrame) {
  SceneObject& pad = Create("TouchPad");
  Handle<SceneObject> padHandle(pad);
  auto& d = Make<game::DestroyMobileControl>("Controls", [&](auto& c) { c.onMobileToDestroy = &pad; });
  // Creation alone must not remove the target; that happens within the first frame, and the
  // component's own object stays.
  EXPECT_TRUE(padHandle);
  Frames(1);
  EXPECT_FALSE(padHandle);
  EXPECT_TRUE(d.GetSceneObject().ActiveSelf());

  Make<game::DestroyMobileControl>("Nothing", [](auto&) {});
  Frames(1);  // no target: nothing happens
}

// ---- random child ---------------------------------------------------------

class RandomChildTest : public UtilityTest {
 protected:
  // A root with inactive children, as the scene keeps them.
  SceneObject& Root(const std::string& name, int children) {
    SceneObject& root = Create(name);
    for (int i = 0; i < children; ++i) Inactive(name + std::to_string(i), &root.GetTransform());
    return root;
  }
  // Returns the indices of the active children in order, so tests can check both how many were
  // switched on and which.
  static std::vector<int> ActiveChildren(const SceneObject& root) {
    std::vector<int> out;
    for (int i = 0; i < root.GetTransform().ChildCount(); ++i)
      if (root.GetTransform().Child(i).GetSceneObject().ActiveSelf()) out.push_back(i);
    return out;
  }
};

// The pick leaves out the last index: four children give 0 to 2, and two give just 0. A single
// child is the exception, as it is still chosen although it is also the last.
TEST_F(RandomChildTest, NeverPicksTheLastChildOfARoot) {
  struct Case {
    int children;
    std::set<int> possible;
  };
  const Case cases[] = {{4, {0, 1, 2}}, {2, {0}}, {1, {0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.children);
    std::set<int> seen;
    for (int trial = 0; trial < 100; ++trial) {
      SceneObject* root = nullptr;
      {
        // The picker acts in on-create, so the roots and the list must be complete before this
        // scope closes. The result can be read right after the block, with no frame in between.
        engine::Runtime::BuildScope scope(runtime);
        root = &Root("Props", c.children);
        Create("Picker").AddComponent<game::EnableRandomChildVESK>().rootTransforms = {&root->GetTransform()};
      }
      const std::vector<int> active = ActiveChildren(*root);
      ASSERT_EQ(active.size(), 1u);
      seen.insert(active[0]);
    }
    EXPECT_EQ(seen, c.possible);
  }
}

// An empty list is filled with the component's own transform. Of its three children, index 0 or 1
// can be chosen, never 2.
TEST_F(RandomChildTest, WithoutRootsItChoosesAmongItsOwnChildren) {
  SceneObject* self = nullptr;
  game::EnableRandomChildVESK* pick = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    self = &Root("Decor", 3);
    pick = &self->AddComponent<game::EnableRandomChildVESK>();
  }
  ASSERT_EQ(pick->rootTransforms.size(), 1u);
  EXPECT_EQ(pick->rootTransforms[0].Get(), &self->GetTransform());
  const std::vector<int> active = ActiveChildren(*self);
  ASSERT_EQ(active.size(), 1u);
  EXPECT_LT(active[0], 2);
}

// The childless root stands between the other two, so the test also shows that skipping it does
// not end the loop.
TEST_F(RandomChildTest, EachRootGetsOneChildAndAChildlessRootIsSkipped) {
  SceneObject *a = nullptr, *b = nullptr, *empty = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    a = &Root("A", 3);
    empty = &Root("Empty", 0);
    b = &Root("B", 1);
    Create("Picker").AddComponent<game::EnableRandomChildVESK>().rootTransforms = {
        &a->GetTransform(), &empty->GetTransform(), &b->GetTransform()};
  }
  EXPECT_EQ(ActiveChildren(*a).size(), 1u);
  EXPECT_EQ(ActiveChildren(*b), std::vector<int>{0});
}

TEST_F(RandomChildTest, SetChildActivatesExactlyTheNamedChild) {
  SceneObject& root = Root("R", 4);
  auto& pick = Create("Picker").AddComponent<game::EnableRandomChildVESK>();
  // Listing the same root twice makes index 1 valid and 2 the first one out of range.
  pick.rootTransforms = {&root.GetTransform(), &root.GetTransform()};
  for (int i = 0; i < 4; ++i) root.GetTransform().Child(i).GetSceneObject().SetActive(false);
  // The arguments are the root's index, then the child's. Indices past the end, as in the calls
  // below, change nothing.
  pick.SetChild(1, 3);
  EXPECT_EQ(ActiveChildren(root), std::vector<int>{3});
  pick.SetChild(2, 0);  // no such root
  pick.SetChild(0, 4);  // no such child
  EXPECT_EQ(ActiveChildren(root), std::vector<int>{3});
}

// ---- hiding named elements --------------------------------------------------

TEST_F(UtilityTest, NamedElementsAreHiddenOnTheFirstFrameTheyAreActive) {
  SceneObject& race = Create("Race");
  SceneObject& brk = Create("Break");
  SceneObject& skip = Create("SkipButton");
  SceneObject& handle = Create("Handle");
  // Names are matched whole: "Racer" begins with "Race" and must stay visible.
  SceneObject& other = Create("Racer");
  // A second object of the same name, inactive for now. The search sees active objects only, so
  // the first frame neither finds nor changes it.
  SceneObject& later = Inactive("Race");
  auto& hider = Create("AdHider").AddComponent<game::DisableDestroyVeskByName>();
  Frames(1);
  for (SceneObject* o : {&race, &brk, &skip, &handle}) EXPECT_FALSE(o->ActiveSelf()) << o->Name();
  EXPECT_TRUE(other.ActiveSelf());
  EXPECT_FALSE(later.ActiveSelf());
  EXPECT_EQ(hider.race.Get(), &race);
  EXPECT_EQ(hider.xbreak.Get(), &brk);
  EXPECT_EQ(hider.SkipButton.Get(), &skip);
  EXPECT_EQ(hider.Handlez.Get(), &handle);
  // The found "Handle" object goes into the field Handlez, while the field called Handle stays
  // empty.
  EXPECT_FALSE(hider.Handle);

  // The search is repeated each frame and overwrites the fields, so race becomes empty once its
  // object is hidden. The same repetition catches the second "Race" when it is switched on.
  Frames(1);
  EXPECT_FALSE(hider.race) << "nothing active under the name any more";

  later.SetActive(true);  // switched on by something else
  Frames(1);
  EXPECT_FALSE(later.ActiveSelf());
  EXPECT_EQ(hider.race.Get(), &later);
}

TEST_F(UtilityTest, CantChangeModeIsTheCameraRigsBlockerMarker) {
  SceneObject& rig = Create("CameraRig");
  EXPECT_EQ(rig.GetComponent<vehicle_kit::CameraChangeBlocker>(), nullptr);
  auto& marker = rig.AddComponent<game::CantChangeMode>();
  // The lookup asks for the base type and gets the derived component, so vehicle kit code can find
  // the marker without knowing the game's class.
  EXPECT_EQ(rig.GetComponent<vehicle_kit::CameraChangeBlocker>(), &marker);
}

}  // namespace

/*
 * Runs the race HUD on four standing cars and checks what it shows and controls: start lamps,
 * camera switching, place, speed, gear, laps, final menu and scene reload. The fixture's Build
 * wires the widgets, and the tests then write car or tracker state directly and advance a frame
 * before reading the widgets. The lamp tests instead step simulated time with RunUntil, since the
 * start sequence begins with the HUD's create. Most other tests run one frame first so that
 * start-up work does not overwrite the values they set.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/app/application.h"
#include "game/presentation/starting_grid_dolly_cam.h"
#include "presentation_test_scene.h"

namespace presentation_test {
namespace {

using engine::Vec3;

// Frames of 1/100 s keep the timing checks sharp.
constexpr float kStep = 0.01f;

// Adds stepping by absolute game time, for checks that depend on when a lamp changes.
class HudLights : public HudTest {
 protected:
  // Steps until the clock reaches t, counted from the runtime's start; a time already passed runs
  // nothing. The small margin keeps accumulated float error from adding one more frame. Calls must
  // go forward in time.
  void RunUntil(float t) {
    while (runtime.GetTime().time < t - 1e-4f) runtime.Frame(kStep);
  }
};

// The wait between steps, followed by the moments in seconds when each lamp lights and the cars
// are released.
struct LampCase {
  float waitTime;
  float lamp0, lamp1, lamp2, release;
};
// GoogleTest finds this by argument type and uses it to print the parameter in readable form
// instead of as raw bytes.
void PrintTo(const LampCase& c, std::ostream* os) { *os << "wait " << c.waitTime << " s"; }

class HudLampTimes : public HudLights, public ::testing::WithParamInterface<LampCase> {};

// Each step is bracketed 0.05 s to either side, five frames, so a step that comes early or late
// fails. One lamp is lit at a time, the last one stays lit after the release, and the light's
// material turns green together with the release.
TEST_P(HudLampTimes, LampsStepThenGreenReleasesTheCars) {
  const LampCase c = GetParam();
  // The wait must be set through configure, because the sequence is already running when Build
  // returns.
  Build({"A"}, [&](game::UiManager& h) { h.waitTime = c.waitTime; });
  EXPECT_TRUE(CarsHeld());
  EXPECT_EQ(startLight->material, red);
  EXPECT_EQ(LampsLit(), 0);

  // Just before and just after each step: which lamps are lit, whether the cars may go.
  const struct {
    float t;
    int lamps;
    bool released;
  } checks[] = {{c.lamp0 - 0.05f, 0b000, false}, {c.lamp0 + 0.05f, 0b001, false},
                {c.lamp1 - 0.05f, 0b001, false}, {c.lamp1 + 0.05f, 0b010, false},
                {c.lamp2 - 0.05f, 0b010, false}, {c.lamp2 + 0.05f, 0b100, false},
                {c.release - 0.05f, 0b100, false}, {c.release + 0.05f, 0b100, true}};
  for (const auto& k : checks) {
    RunUntil(k.t);
    SCOPED_TRACE(k.t);
    EXPECT_EQ(LampsLit(), k.lamps);
    EXPECT_EQ(hud->running, k.released);
    EXPECT_EQ(CarsHeld(), !k.released);
    EXPECT_EQ(startLight->material, k.released ? green : red);
  }
  // The material asset itself is swapped, not a per-object copy.
  EXPECT_FALSE(startLight->HasOwnMaterial());
}

// The first lamp comes at 5 s whatever the wait, and each later step adds one wait: 5, 5 + 2, 5 +
// 4, 5 + 6, or 5, 6, 7, 8 with a wait of 1.
INSTANTIATE_TEST_SUITE_P(Defaults, HudLampTimes,
                         ::testing::Values(LampCase{2.0f, 5, 7, 9, 11}, LampCase{1.0f, 5, 6, 7, 8}));

// Two sequences overlap here. The HUD's own starts at 0 and the dolly's arrival at about 4.4 s
// starts another, so the same lamps and cars are driven twice with that delay between them.
TEST_F(HudLights, DollyArrivalShowsTheRaceViewAndStartsASecondSequence) {
  Build({"Chase", "Driver Camera"});
  engine::SceneObject& grid = Create("Grid Point");
  grid.GetTransform().SetPosition({0, 0, 20.5f});
  game::StartingGridDollyCam* dolly = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& camera = Create("Dolly Camera");
    dolly = &camera.AddComponent<game::StartingGridDollyCam>();
    dolly->target = grid.GetTransform();
    dolly->camManager = hud;
  }
  // Before the arrival neither a race camera nor the speedometer may show, otherwise the later
  // checks would prove nothing.
  EXPECT_FALSE(Shown(hud->cameras[0]));
  EXPECT_FALSE(Shown(hud->speedometer));

  // 17.5 units at 4 per second: the hand-over comes after 4.375 s.
  RunUntil(4.3f);
  EXPECT_TRUE(dolly->GetSceneObject().ActiveSelf());
  EXPECT_EQ(hud->RunningRoutines("StartWait"), 1);
  RunUntil(4.45f);
  EXPECT_FALSE(dolly->GetSceneObject().ActiveSelf());
  EXPECT_TRUE(Shown(hud->cameras[0]));
  EXPECT_FALSE(Shown(hud->cameras[1]));
  EXPECT_TRUE(Shown(hud->btoCams));
  EXPECT_TRUE(Shown(hud->speedometer));
  EXPECT_TRUE(Shown(hud->interiorLow));
  EXPECT_FALSE(Shown(hud->interiorHi));
  EXPECT_EQ(hud->currentActiveCam, 0);
  EXPECT_EQ(hud->RunningRoutines("StartWait"), 2);  // called exactly once

  // The first sequence releases at 11 s; the second lights lamp 0 again at about 9.4 s.
  RunUntil(9.3f);
  EXPECT_EQ(LampsLit(), 0b100);
  RunUntil(9.5f);
  // Lamp 2 of the first sequence and lamp 0 of the second are lit together: 4 + 1 = 5, or 0b101.
  EXPECT_EQ(LampsLit(), 0b101);
  RunUntil(11.05f);
  EXPECT_TRUE(hud->running);
  EXPECT_FALSE(CarsHeld());
  // The second sequence's last step, about 15.4 s, repeats the release.
  for (auto* c : cars) c->_start = false;
  RunUntil(15.3f);
  EXPECT_TRUE(CarsHeld());
  RunUntil(15.5f);
  EXPECT_FALSE(CarsHeld());
}

// The index starts at 0, so the clicks give 1, 2, back to 0, then 1 again. The fourth click shows
// that the driver view is entered the same way after a full round.
TEST_F(HudTest, CameraButtonKeepsExactlyOneRigLiveAndSwitchesTheInterior) {
  Build();
  Frames(1);
  const struct {
    int index;
    const char* name;
    bool driver;
  } expected[] = {{1, "Driver Camera", true}, {2, "C", false}, {0, "A", false}, {1, "Driver Camera", true}};
  for (const auto& e : expected) {
    // The click goes by screen point through the event system to the button, whose listener calls
    // NextCamera, so the wiring is tested along with the switch.
    events->Click(kCamButton);
    Frames(1);
    SCOPED_TRACE(e.name);
    EXPECT_EQ(hud->currentActiveCam, e.index);
    EXPECT_EQ(hud->txtCamName->text, e.name);
    int live = 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Shown(hud->cameras[k]), k == e.index);
      live += Shown(hud->cameras[k]);
    }
    EXPECT_EQ(live, 1);
    EXPECT_EQ(cars[0]->interiorActive, e.driver ? 1 : 0);
    EXPECT_EQ(Shown(hud->speedometer), !e.driver);
    EXPECT_EQ(Shown(hud->interiorLow), !e.driver);
    EXPECT_EQ(Shown(hud->interiorHi), e.driver);
  }
}

// No frame is run, so these states come from the HUD's create alone. Build leaves the speedometer
// and both interiors active, which makes the hidden ones the HUD's doing.
TEST_F(HudTest, CreateHoldsTheGridAndHidesTheRaceView) {
  Build();
  EXPECT_EQ(hud->txtCamName->text, "Change camera");
  EXPECT_FALSE(Shown(hud->speedometer));
  EXPECT_TRUE(Shown(hud->interiorLow));
  EXPECT_FALSE(Shown(hud->interiorHi));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(hud->carControl[k].Get(), cars[k]->GetSceneObject().GetComponent<game::TrackManager>());
}

struct PlaceCase {
  float d0, d1, d2, d3;
  int place;
  const char* sentence;
};

// The player is car 0. With 100 against 150 one car is ahead, so the place is 2. With 100 against
// an equal 100 the place is 4, although two cars are behind.
TEST_F(HudTest, PlaceFollowsProgressAndATieWithThePlayerIsLast) {
  Build();
  // Set by hand to skip the start sequence, as the place is computed just while the race is
  // running.
  hud->running = true;
  Frames(1);  // the trackers' first frame zeroes their progress
  const PlaceCase cases[] = {{100, 50, 150, 20, 2, "You finished 2nd."}, {100, 100, 50, 20, 4, "You finished 4th."},
                             {0, 0, 0, 0, 4, "You finished 4th."},       {300, 10, 20, 30, 1, "You finished 1st."},
                             {25, 30, 40, 5, 3, "You finished 3rd."},    {5, 30, 40, 50, 4, "You finished 4th."}};
  for (const PlaceCase& c : cases) {
    const float d[] = {c.d0, c.d1, c.d2, c.d3};
    for (int k = 0; k < 4; ++k) hud->carControl[k]->_progressDistance = d[k];
    Frames(1);
    SCOPED_TRACE(c.sentence);
    EXPECT_EQ(hud->pos1->text, std::to_string(c.place));
    EXPECT_EQ(hud->txtFinal->text, c.sentence);
  }
}

// The dash is a marker the HUD would overwrite if it ranked the cars before the release.
TEST_F(HudTest, PlaceIsNotComputedOnTheGrid) {
  Build();
  Frames(1);
  hud->pos1->text = "-";
  Frames(2);
  EXPECT_EQ(hud->pos1->text, "-");
}

struct SpeedCase {
  float reading;  // km/h, or mph with the mph unit
  bool mph;
  const char* speed;
  const char* dash;  // nullptr: left as it was
};

// Digits are cut, not rounded: 99.99 gives 099. The metric reading is padded to three digits and
// the mph reading is not, except that zero or backward motion gives 000 in either unit and leaves
// the dash and unit labels untouched.
TEST_F(HudTest, SpeedDigitsAndUnits) {
  Build();
  const SpeedCase cases[] = {
      {0.0f, false, "000", nullptr},       {-3.0f, false, "000", nullptr},      {5.7f, false, "005", "005 Km/h"},
      {57.9f, false, "057", "057 Km/h"},   {99.99f, false, "099", "099 Km/h"},  {123.4f, false, "123", "123 Km/h"},
      {5.7f, true, "5", "5 mph"},          {123.4f, true, "123", "123 mph"},    {-3.0f, true, "000", nullptr},
  };
  Frames(1);
  engine::Rigidbody* body = cars[0]->GetSceneObject().GetComponent<engine::Rigidbody>();
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(std::string(c.speed) + (c.mph ? " mph" : " km/h"));
    cars[0]->speedTypeMPH = c.mph;
    // A marker text tells a label that was left alone from one that was written with the same
    // value again.
    hud->txtSpeedPainel->text = "before";
    hud->txtKm->text = "before";
    // Inverts the conversion for the chosen unit, so 57.9 becomes about 12.59 units per second
    // along the car's forward axis; a negative reading drives it backward.
    const float metresPerSecond = c.reading / (c.mph ? 3.2369363f : 4.6f);
    body->SetVelocity(cars[0]->GetTransform().Forward() * metresPerSecond);
    Frames(1);
    EXPECT_EQ(hud->txtSpeed->text, c.speed);
    EXPECT_EQ(hud->txtSpeedPainel->text, c.dash ? c.dash : "before");
    EXPECT_EQ(hud->txtKm->text, c.dash ? (c.mph ? "mph" : "Km/h") : "before");
  }
}

TEST_F(HudTest, GearSpriteAndRevsFollowThePlayerCar) {
  Build();
  Frames(1);
  cars[0]->_currentGear = 3;
  cars[0]->_controllerThrottle = 0.5f;  // on the grid the engine revs with the throttle
  Frames(1);
  // Build creates six separate sprites, so comparing pointers proves that gear 3 picked index 3.
  EXPECT_EQ(hud->imgGear->sprite, hud->sptGear[3]);
  EXPECT_FLOAT_EQ(hud->rpmSlider->Value(), 2250.0f);
  EXPECT_EQ(hud->txtRPMPainel->text, "2250");
}

// One unit of progress separates lap 3 from lap 4, and with three laps in total the fourth means
// the race is over. The running flag is never set, so this end state does not wait for the start
// lights.
TEST_F(HudTest, PastTheLastLapTheFinalMenuAndCameraTakeOver) {
  Build();
  Frames(1);
  // Puts a race camera on screen first, so that hiding the cameras at the end has something to
  // hide.
  hud->NextCamera();
  game::TrackManager& player = *hud->carControl[0];
  player._progressDistance = 5579.0f;
  Frames(1);
  EXPECT_EQ(hud->lap, 3);
  EXPECT_EQ(hud->txtLap->text, "3");
  EXPECT_FALSE(Shown(hud->finalMenu));
  player._progressDistance = 5580.0f;
  Frames(1);
  EXPECT_EQ(hud->lap, 4);
  EXPECT_EQ(hud->txtLap->text, "3") << "the laps driven, not 4 of 3";
  EXPECT_TRUE(Shown(hud->finalMenu));
  EXPECT_TRUE(Shown(hud->finalCam));
  EXPECT_FALSE(Shown(hud->btoCams));
  for (auto& cam : hud->cameras) EXPECT_FALSE(Shown(cam));
  // Repeats every frame: a camera shown by other means is hidden again.
  hud->cameras[0]->SetActive(true);
  Frames(1);
  EXPECT_FALSE(Shown(hud->cameras[0]));
}

TEST_F(HudTest, RestartReloadsTheRaceSceneAndQuitAsksTheApplication) {
  int builds = 0;
  // The scene's builder calls the fixture's Build, so a reload replaces hud and cars with new
  // objects.
  runtime.AddScene("Drift_RaceTrack", [&](engine::Scene&) {
    ++builds;
    Build();
  });
  runtime.LoadScene("Drift_RaceTrack");
  Frames(1);
  // Stops the test here if the scene was not built, since the listeners below dereference hud.
  ASSERT_EQ(builds, 1);
  engine::Button& restart = MakeButton(runtime, "Restart", {400, 100});
  // Captures the fixture instead of the HUD, so the pointer is read at the moment of the click.
  restart.onClick.AddListener([this] { hud->SceneLoad(); });
  engine::Button& quit = MakeButton(runtime, "Quit", {600, 100});
  quit.onClick.AddListener([this] { hud->Quit(); });
  // Quit goes first, while the first scene is still loaded; it leaves a request that can be read
  // and the test carries on.
  events->Click({600, 100});
  EXPECT_TRUE(runtime.Service<engine::Application>().QuitRequested());
  hud->waitTime = 7.0f;  // marks the old HUD
  events->Click({400, 100});
  Frames(1);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(runtime.ActiveScene().Name(), "Drift_RaceTrack");
  // The default wait of 2 shows that hud now points to a newly built HUD and not to the one marked
  // with 7.
  EXPECT_EQ(hud->waitTime, 2.0f);
  EXPECT_TRUE(CarsHeld());
}

}  // namespace
}  // namespace presentation_test

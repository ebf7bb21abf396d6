// A gamepad as SDL delivers it: a virtual game controller plugged in, its stick,
// triggers and buttons moved, the events read as the window reads them.
#include "frontend/gamepad.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "runtime_fixture.h"

namespace {

// Plugs a virtual controller into SDL for each test and drives it through SDL's own event queue.
// Axis and Button only set the device's pending state; Pump makes SDL turn it into events and
// hands them to the pad, so a test reads results only after a Pump.
class GamepadTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    // Only a check: the subsystem must already be up once the fixture's members are constructed.
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER)) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    // Triggers at rest: the bottom of a full-range axis.
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    // A new virtual axis starts at 0, the middle of its range, which would read as a half-pulled
    // trigger.
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    Pump();
    ASSERT_TRUE(pad.Connected());
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp fails, so the joystick may still be null.
    if (joystick) SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(0);
    // Drains the removal events, since SDL's queue is shared by the whole process and would carry
    // them into the next test.
    Pump();
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick, axis, value); }
  void Button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down); }
  void Pump() {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pad.Handle(e, input);
  }

  frontend::Gamepad pad;
  // Bound to the base fixture's runtime, which is constructed before this member.
  engine::Input& input = runtime.Service<engine::Input>();
  SDL_Joystick* joystick = nullptr;
};

TEST_F(GamepadTest, StickAndTriggersDriveAndRestReadsNothing) {
  struct Case {
    const char* what;
    Sint16 stick, right, left;
    float steer, throttle;
  };
  // Half right expects 0.41, not 0.5, which fits travel rescaled beyond a dead zone of about 0.15:
  // (0.5 - 0.15) / 0.85.
  const Case cases[] = {
      {"at rest", 0, -32768, -32768, 0.0f, 0.0f},
      {"inside the dead zone", 3000, -32768, -32768, 0.0f, 0.0f},
      {"full left, full throttle", -32767, 32767, -32768, -1.0f, 1.0f},
      {"half right, full brake", 16384, -32768, 32767, 0.41f, -1.0f},
  };
  // One pad serves all cases, so each sets all three axes.
  for (const Case& c : cases) {
    Axis(SDL_CONTROLLER_AXIS_LEFTX, c.stick);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.right);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.left);
    Pump();
    EXPECT_NEAR(pad.Steer(), c.steer, 0.02f) << c.what;
    EXPECT_NEAR(pad.Throttle(), c.throttle, 0.02f) << c.what;
  }
}

TEST_F(GamepadTest, ButtonsAreTheGamesButtons) {
  struct Case {
    SDL_GameControllerButton button;
    const char* name;
  };
  const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, "Submit"},          {SDL_CONTROLLER_BUTTON_B, "Cancel"},
                        {SDL_CONTROLLER_BUTTON_START, "Cancel"},      {SDL_CONTROLLER_BUTTON_DPAD_UP, "NavigateUp"},
                        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "NavigateLeft"}, {SDL_CONTROLLER_BUTTON_X, "Jump"}};
  for (const Case& c : cases) {
    Button(c.button, true);
    Pump();
    EXPECT_TRUE(input.GetButton(c.name)) << c.name;
    // Released before the next case because B and START share "Cancel".
    Button(c.button, false);
    Pump();
    EXPECT_FALSE(input.GetButton(c.name)) << c.name;
  }
  Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  Pump();
  EXPECT_TRUE(pad.Handbrake());
}

}  // namespace

#include "play_command.h"

#include <iostream>
#include <memory>
#include <optional>

#include "content/play/own_race_bot.h"
#include "content/play/race_bot.h"
#include "content/play/race_record.h"
#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "game/menus/back_key.h"
#include "game/race/laps_manager.h"
#include "game/state/scene_names.h"
#include "game_window.h"
#include "race_command.h"
#include "tour_command.h"
#include "window_race.h"

namespace {

// The bot's race in the window: the headless race's own loop at its fixed frame step,
// so the same seed gives the same rows, times and points as `drift race`.
int PlayBotRace(GameWindow& window, const PlayCommand& command) {
  WindowRace show;
  show.window = &window;
  show.screenshot = command.screenshot;
  std::string error;
  content::RaceOptions options = RaceOptionsOf(command.scene, command.race);
  show.Attach(options);
  if (!content::RunRace(options, std::cout, error)) return cli::Fail(error);
  return 0;
}

// The screen, tapped where asked, each tap given time to show its result (in a race
// too: a picture of what the taps opened, not of the finish); in a race without taps,
// the race as fast as it draws, then a picture of the revealed finish screen.
void Screenshot(GameWindow& window, engine::Runtime& runtime, const PlayCommand& command, bool race) {
  auto frames = [&](int n) { DrawFrames(window, runtime, [&n] { return n-- <= 0; }); };
  if (!race || !command.clicks.empty()) {
    frames(10);
    auto& input = runtime.Service<engine::Input>();
    for (const engine::Vec2& at : command.clicks) {
      input.SetPointer(at);
      input.PressMouse(0);
      frames(1);
      input.ReleaseMouse(0);
      frames(20);
    }
  } else {
    DrawFrames(window, runtime, [&runtime] {
      auto* laps = game::LapsManager::instance.Get();
      return (laps && laps->finished && laps->positionsAnimators.empty()) || runtime.GetTime().time >= 900.0f;
    });
  }
  SaveScreenshot(window, command.screenshot);
}

// The game in an open window, driven from the keyboard (or by the bot with --bot).
int PlayInWindow(GameWindow& window, PlayCommand& command) {
  const content::RaceOptions& options = command.race;
  std::string error;
  auto store = content::OpenProgressStore(options.storePath, error);
  if (!store) return cli::Fail(error);
  engine::Runtime runtime(std::move(store));
  content::PrepareGame(runtime);
  runtime.Service<engine::Application>().allowExternalOpen = true;
  window.PumpEvents(runtime);  // the screen size, before the first scene is built
  // Escape and a gamepad's B or Start go back on every screen, across scene loads.
  runtime.PersistentScene().CreateObject("BackKey").AddComponent<game::BackKey>();
  // The garage is the first screen; --level races at once.
  const bool race = command.scene.empty() && options.lap.level.has_value();
  std::optional<content::RaceStart> start;
  if (race) {
    start = content::StartRace(runtime, options, error);
    if (!start) return cli::Fail(error);
  } else {
    content::RaceSceneOptions scenes;
    scenes.ownRaceLaps = options.laps.value_or(scenes.ownRaceLaps);
    content::AddGameScenes(runtime, scenes);
    runtime.GetRandom().Seed(options.seed);
    const bool loaded = command.scene.empty() ? runtime.LoadScene(0) : runtime.LoadScene(command.scene);
    if (!loaded) return cli::Fail("no scene named " + command.scene);
  }
  if (command.bot) {
    // Kept across loads, so it drives again after a restart from the finish screen.
    engine::SceneObject& driver = runtime.PersistentScene().CreateObject("RaceBot");
    // The same driver as `drift race` draws for this seed.
    driver.AddComponent<content::RaceBot>().DrawDriver(options.seed, options.lap.botSkill, options.lap.botStyle);
    // After the lap race's bot, so in the own race its axes are the ones that count.
    driver.AddComponent<content::OwnRaceBot>();
  }
  // A person's race written as the bot's is: its telemetry, and a record that `drift
  // replay` races again, pauses and all. Both end with the race (a restart is another).
  if (!options.record.empty() || !options.telemetry.empty()) {
    if (!race && command.scene != game::scenes::kRaceTrack)
      return cli::Fail("--record and --telemetry write a race: give --level N or --scene of a race");
    const content::RaceRecordHeader header = content::RecordHeaderOf(options, race ? &*start : nullptr);
    if (!content::race_frames::StartRecording(runtime, options.record, header, error) ||
        !content::OpenTelemetry(runtime, options, error))
      return cli::Fail(error);
  }
  if (command.screenshot.empty()) window.Run(runtime);
  else Screenshot(window, runtime, command, race);
  const bool written = content::CloseRaceFiles(runtime);
  runtime.GetStore().Flush();
  return written ? 0 : content::kExitNotWritten;
}

}  // namespace

int RunPlayCommand(PlayCommand& command) {
  if (!RaceLevelScene(command.scene, command.race)) return 2;
  std::string error;
  DriftWindowOptions windowOptions{};
  windowOptions.keyboardAxes = !command.bot;
  windowOptions.touchControls = command.touch;
  windowOptions.escapeGoesBack = true;
  auto window = frontend::DisplayAnnounced() ? GameWindow::Open(windowOptions, error) : nullptr;
  if (window) {
    const bool botRace = command.bot && ((command.scene.empty() && command.race.lap.level.has_value()) ||
                                         command.scene == game::scenes::kRaceTrack);
    return botRace ? PlayBotRace(*window, command) : PlayInWindow(*window, command);
  }
  cli::Say("no window (" + (error.empty() ? std::string("no display") : error) + "); playing headless instead");
  if (!command.screenshot.empty()) cli::Say("no window, so no screenshot");
  if (command.wholeGame) {
    TourCommand tour;
    tour.storePath = command.race.storePath;
    tour.seed = command.race.seed;
    tour.laps = command.race.laps;
    return RunTourCommand(tour);
  }
  RaceCommand race;
  race.race = command.race;
  race.scene = command.scene;
  return RunRaceCommand(race);
}

void AddPlayCommand(cli::CommandLine& commands) {
  auto command = std::make_shared<PlayCommand>();
  cli::Flags flags = commands.Command("play", "the game in a window (a headless race without a display)",
                                      [command] { return RunPlayCommand(*command); });
  AddRaceFlags(flags, command->race);
  flags.Scene(command->scene, "the scene to open instead of the garage")
      .Switch("--bot", command->bot, "the bot drives")
      .Switch("--touch", command->touch, "show the on-screen driving pads (they also appear at the first touch)")
      .Points("--click", command->clicks,
              "tap the screen point X,Y of 1920 x 1080 (y up) before the screenshot; repeatable")
      .Output("--screenshot", command->screenshot, "save a picture (of the finish screen in a race) and exit", "PNG")
      .Footer("Without --level or --scene the game opens at its title screen.");
}

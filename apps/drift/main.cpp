// The game executable: a headless race with a bot at the wheel, the game in a
// window, or the menu demo.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/play/game_tour.h"
#include "content/play/menu_demo.h"
#include "content/scenes/race_scene.h"
#include "content/scenes/garage_scene.h"
#include "engine/input/input.h"
#include "content/play/race_runner.h"
#include "content/resource_root.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "content/play/race_bot.h"
#include "content/play/own_race_bot.h"
#include "game/menus/back_key.h"
#include "game/state/scene_names.h"
#include "game/progression/level_so.h"
#include "game/race/laps_manager.h"
#include "engine/app/application.h"
#include "balance_report.h"
#include "replay_command.h"
#include "telemetry_plot.h"
#include "game_window.h"
#include "window_race.h"

namespace {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// "X,Y" in screen pixels.
bool ParsePoint(std::string_view text, engine::Vec2& out) {
  const size_t comma = text.find(',');
  int x = 0, y = 0;
  if (comma == std::string_view::npos || !ParseNumber(text.substr(0, comma), x) || !ParseNumber(text.substr(comma + 1), y))
    return false;
  out = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

// CLI11 takes the word after an option as its value even when it is the next
// option ("--laps --json"): that is a missing value, and is reported as one.
const CLI::Validator kValue(
    [](std::string& v) {
      const bool option = v.size() > 1 && v[0] == '-' && !(v[1] >= '0' && v[1] <= '9');
      return option ? "the value is missing (" + v + " is the next option)" : std::string();
    },
    "");

// A whole number lo..hi, said plainly when it is not.
CLI::Validator WholeNumber(long long lo, long long hi) {
  return CLI::Validator(
      [lo, hi](std::string& v) {
        long long n = 0;
        if (!ParseNumber(std::string_view(v), n)) return "'" + v + "' is not a whole number";
        if (n < lo || n > hi) return v + " is not in " + std::to_string(lo) + ".." + std::to_string(hi);
        return std::string();
      },
      std::to_string(lo) + ".." + std::to_string(hi));
}

// What `race` and `play` take; `play` falls back to the headless race without a display.
struct CommandOptions {
  content::RaceOptions race;
  bool json = false;
  bool bot = false;        // play: the bot drives (race: it always does)
  bool touch = false;      // play: on-screen driving pads from the start
  std::string screenshot;  // play: picture of the finish screen (or of the scene), then exit
  std::string scene;       // play: the scene to open instead of a race
  std::vector<engine::Vec2> clicks;  // play: taps before the screenshot
  bool wholeGame = false;  // plain `drift`: the game from its first screen
};

// The flags of a race, shared by `race` and `play`.
void AddRaceFlags(CLI::App& command, CommandOptions& o) {
  content::RaceOptions& race = o.race;
  command.add_option_function<int>("--level", [&race](const int& n) { race.lap.level = n; }, "catalogue index of the level")
      ->check(kValue)
      ->check(WholeNumber(0, 9999));
  command.add_option_function<int>("--laps", [&race](const int& n) { race.laps = n; }, "laps")
      ->check(kValue)
      ->check(WholeNumber(game::LevelSO::kMinLaps, game::LevelSO::kMaxLaps));
  command.add_option("--seed", race.seed, "seed of the shared random generator")->check(kValue);
  command.add_option("--store", race.storePath, "progress file (default: the user's own)")
      ->check(kValue)
      ->check(CLI::Validator([](std::string& v) { return v.empty() ? "the path is empty" : std::string(); }, ""));
  command.add_option("--character", race.lap.character, "the character to drive (and keep selected)")->check(kValue);
  command.add_option("--ai", race.lap.aiCars, "AI cars")->check(kValue)->check(WholeNumber(0, content::kMaxAICars));
  command.add_option("--difficulty", race.lap.difficulty, "AI level: easy, normal, hard or expert (default: the level's)")
      ->check(kValue)
      ->check(CLI::IsMember({"easy", "normal", "hard", "expert"}));
  command.add_flag_callback("--no-spawner", [&race] { race.lap.offroadSpawner = false; }, "no off-road AI car");
}

void AddWindowFlags(CLI::App& command, CommandOptions& o) {
  command.add_option("--scene", o.scene, "the scene to open instead of the garage")->check(kValue);
  command.add_flag("--bot", o.bot, "the bot drives");
  command.add_flag("--touch", o.touch, "show the on-screen driving pads (they also appear at the first touch)");
  command
      .add_option_function<std::vector<std::string>>(
          "--click",
          [&o](const std::vector<std::string>& points) {
            for (const std::string& p : points) {
              engine::Vec2 at;
              ParsePoint(p, at);
              o.clicks.push_back(at);
            }
          },
          "tap the screen point X,Y of 1920 x 1080 (y up) before the screenshot; repeatable")
      ->check(kValue)
      ->check(CLI::Validator(
          [](std::string& v) {
            engine::Vec2 at;
            return ParsePoint(v, at) ? std::string() : "'" + v + "' is not X,Y";
          },
          "X,Y"));
  command.add_option("--screenshot", o.screenshot, "save a picture (of the finish screen in a race) and exit")
      ->check(kValue)
      ->type_name("PNG");
}

// The race the command names: the own race with --scene Drift_RaceTrack, else a lap race.
content::RaceOptions RaceOptionsOf(const CommandOptions& command) {
  content::RaceOptions options = command.race;
  if (command.scene == game::scenes::kRaceTrack) options.kind = content::RaceKind::OwnRace;
  return options;
}

// A lap race's scene named with --scene is raced as its level, handed over the way
// the level select does: the scene alone has no laps, prizes or player to race.
bool RaceLevelScene(CommandOptions& command) {
  if (command.scene.empty() || command.scene == game::scenes::kRaceTrack) return true;
  engine::Runtime runtime;
  content::PrepareGame(runtime);
  const auto catalogue = game::LevelSO::LoadCatalogue();
  for (size_t i = 0; i < catalogue.size(); ++i) {
    if (catalogue[i]->sceneName != command.scene) continue;
    if (command.race.lap.level && *command.race.lap.level != static_cast<int>(i)) {
      std::fprintf(stderr, "drift: --scene %s is level %zu, not --level %d\n", command.scene.c_str(), i,
                   *command.race.lap.level);
      return false;
    }
    command.race.lap.level = static_cast<int>(i);
    command.scene.clear();
    return true;
  }
  return true;
}

int RaceHeadless(CommandOptions& command) {
  if (!command.scene.empty() && command.scene != game::scenes::kRaceTrack) {
    std::fprintf(stderr, "drift: race --scene takes %s; the lap races go by --level\n", game::scenes::kRaceTrack);
    return 2;
  }
  content::RaceOptions options = RaceOptionsOf(command);
  const bool json = command.json;
  if (json) options.progressEvery = 0.0f;
  std::string error;
  auto result = content::RunRace(options, std::cout, error);
  if (!result) {
    std::fprintf(stderr, "drift: %s\n", error.c_str());
    return 2;
  }
  if (json) content::PrintResultJson(*result, std::cout);
  else content::PrintResult(*result, std::cout);
  return result->finished ? 0 : 1;
}

// The whole game headless from its first screen, the bot tapping and steering.
int Tour(const CommandOptions& command) {
  content::TourOptions options;
  options.storePath = command.race.storePath;
  options.seed = command.race.seed;
  options.laps = command.race.laps.value_or(options.laps);
  std::string error;
  const int rc = content::RunGameTour(options, std::cout, error);
  if (!error.empty()) std::fprintf(stderr, "drift: %s\n", error.c_str());
  return rc;
}

// The bot's race in the window: the headless race's own loop at its fixed frame step,
// so the same seed gives the same rows, times and points as `drift race`.
int PlayBotRace(GameWindow& window, CommandOptions& command) {
  WindowRace show;
  show.window = &window;
  show.screenshot = command.screenshot;
  std::string error;
  content::RaceOptions options = RaceOptionsOf(command);
  show.Attach(options);
  if (!content::RunRace(options, std::cout, error)) {
    std::fprintf(stderr, "drift: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

// The race in a window, driven from the keyboard (or by the bot with --bot).
int Play(CommandOptions& command) {
  content::RaceOptions& options = command.race;
  const bool bot = command.bot;
  const std::string& screenshot = command.screenshot;
  std::string error;
  DriftWindowOptions windowOptions{};
  windowOptions.keyboardAxes = !bot;
  windowOptions.touchControls = command.touch;
  windowOptions.escapeGoesBack = true;
  auto window = frontend::DisplayAnnounced() ? GameWindow::Open(windowOptions, error) : nullptr;
  const bool botRace = bot && ((command.scene.empty() && options.lap.level.has_value()) || command.scene == game::scenes::kRaceTrack);
  if (window && botRace) return PlayBotRace(*window, command);
  if (window) {
    auto store = content::OpenProgressStore(options.storePath, error);
    if (!store) {
      std::fprintf(stderr, "drift: %s\n", error.c_str());
      return 2;
    }
    engine::Runtime runtime(std::move(store));
    content::PrepareGame(runtime);
    runtime.Service<engine::Application>().allowExternalOpen = true;
    window->PumpEvents(runtime);  // the screen size, before the first scene is built
    // Escape and a gamepad's B or Start go back on every screen, across scene loads.
    runtime.PersistentScene().CreateObject("BackKey").AddComponent<game::BackKey>();
    // The garage is the first screen; --level races at once.
    const bool race = command.scene.empty() && options.lap.level.has_value();
    if (race) {
      if (!content::StartRace(runtime, options, error)) {
        std::fprintf(stderr, "drift: %s\n", error.c_str());
        return 2;
      }
    } else {
      content::RaceSceneOptions scenes;
      scenes.ownRaceLaps = options.laps.value_or(scenes.ownRaceLaps);
      content::AddGameScenes(runtime, scenes);
      runtime.GetRandom().Seed(options.seed);
      const bool loaded = command.scene.empty() ? runtime.LoadScene(0) : runtime.LoadScene(command.scene);
      if (!loaded) {
        std::fprintf(stderr, "drift: no scene named %s\n", command.scene.c_str());
        return 2;
      }
    }
    if (bot) {
      // Kept across loads, so it drives again after a restart from the finish screen.
      engine::SceneObject& driver = runtime.PersistentScene().CreateObject("RaceBot");
      driver.AddComponent<content::RaceBot>();
      // After the lap race's bot, so in a race of the game's own cars its axes are the ones that count.
      driver.AddComponent<content::OwnRaceBot>();
    }
    if (screenshot.empty()) {
      window->Run(runtime);
    } else if (!race || !command.clicks.empty()) {
      // The screen, tapped where asked, each tap given time to show its result (in a
      // race too: a picture of what the taps opened, not of the finish).
      runtime.onRender = [&] { window->Render(runtime); };
      auto frames = [&](int n) {
        for (int i = 0; i < n && window->PumpEvents(runtime, 1.0f / 60.0f); ++i) runtime.Frame(1.0f / 60.0f);
      };
      frames(10);
      auto& input = runtime.Service<engine::Input>();
      for (const engine::Vec2& at : command.clicks) {
        input.SetPointer(at);
        input.PressMouse(0);
        frames(1);
        input.ReleaseMouse(0);
        frames(20);
      }
      runtime.onRender = nullptr;
      if (!window->SaveScreenshot(screenshot)) std::fprintf(stderr, "drift: cannot write %s\n", screenshot.c_str());
    } else {
      // The race as fast as it draws, then a picture of the revealed finish screen.
      runtime.onRender = [&] { window->Render(runtime); };
      auto revealed = [] {
        auto* laps = game::LapsManager::instance.Get();
        return laps && laps->finished && laps->positionsAnimators.empty();
      };
      while (window->PumpEvents(runtime, 1.0f / 60.0f) && !revealed() && runtime.GetTime().time < 900.0f)
        runtime.Frame(1.0f / 60.0f);
      runtime.onRender = nullptr;
      if (!window->SaveScreenshot(screenshot)) std::fprintf(stderr, "drift: cannot write %s\n", screenshot.c_str());
    }
    runtime.GetStore().Flush();
    return 0;
  }
  std::fprintf(stderr, "drift: no window (%s); playing headless instead\n",
               error.empty() ? "no display" : error.c_str());
  if (!screenshot.empty()) std::fputs("drift: no window, so no screenshot\n", stderr);
  return command.wholeGame ? Tour(command) : RaceHeadless(command);
}

// On a scratch store unless one is named: a demo must not touch the player's progress.
int MenuDemo(const std::string& storePath) {
  std::unique_ptr<engine::Store> store;
  if (storePath.empty()) {
    store = std::make_unique<engine::Store>();
  } else {
    std::string error;
    store = content::OpenProgressStore(storePath, error);
    if (!store) {
      std::fprintf(stderr, "drift: %s\n", error.c_str());
      return 2;
    }
  }
  engine::Runtime runtime(std::move(store));
  runtime.GetResources().SetRoot(content::ResourceRoot());
  content::RegisterMenuDemoScenes(runtime);
  return content::RunMenuDemo(runtime, std::cout);
}

// Every command but plot reads the game's data: without it, one line and exit 2.
bool ResourcesFound() {
  const content::ResourceSearch search = content::FindResources();
  if (search.root.empty()) std::fprintf(stderr, "drift: %s\n", search.MissingMessage().c_str());
  return !search.root.empty();
}

}  // namespace

int main(int argc, char** argv) {
  CommandOptions command;
  // Plain `drift` plays: in a window where there is a display, headless otherwise.
  command.wholeGame = true;
  if (argc < 2) return ResourcesFound() ? Play(command) : 2;

  CLI::App app{"The drift racing game.", "drift"};
  app.require_subcommand(1, 1);
  app.set_version_flag("--version", std::string("drift ") + DRIFT_VERSION, "the game's version");
  // Before the subcommands: they take the parent's message format.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "drift: " + std::string(e.what()) + " (drift --help lists the commands and flags)\n";
  });
  CLI::App* race = app.add_subcommand("race", "a lap race headless, the bot at the wheel");
  AddRaceFlags(*race, command);
  race->add_flag("--json", command.json, "the results as JSON");
  race->add_flag("--wait-all", command.race.lap.waitForAll, "race on after the player's finish until every car is through");
  race->add_option("--telemetry", command.race.telemetry, "write every car at every physics step to this CSV file")
      ->check(kValue)
      ->type_name("FILE.csv");
  race->add_option("--record", command.race.record, "write the race's record (frame steps and the player's hands) to FILE")
      ->check(kValue)
      ->type_name("FILE");
  race->add_option("--scene", command.scene, std::string("the race of the game's own cars: ") + game::scenes::kRaceTrack)
      ->check(kValue);
  CLI::App* play = app.add_subcommand("play", "the game in a window (a headless race without a display)");
  AddRaceFlags(*play, command);
  AddWindowFlags(*play, command);
  play->footer("Without --level or --scene the game opens at its title screen.");
  CLI::App* tour = app.add_subcommand("tour", "the whole game headless: menus, shops and races, the bot at the wheel");
  tour->add_option("--store", command.race.storePath, "progress file (default: the user's own)")->check(kValue);
  tour->add_option("--seed", command.race.seed, "seed of the shared random generator")->check(kValue);
  tour->add_option_function<int>("--laps", [&command](const int& n) { command.race.laps = n; }, "laps of each lap race")
      ->check(kValue)
      ->check(WholeNumber(game::LevelSO::kMinLaps, game::LevelSO::kMaxLaps));
  app.footer("Without a command, drift plays the game: in a window where there is a display, else the tour.");
  std::string plotCsv, plotDir;
  CLI::App* plot = app.add_subcommand("plot", "pictures of a race's telemetry (drift race --telemetry)");
  plot->add_option("csv", plotCsv, "the telemetry file")->required()->type_name("FILE.csv");
  plot->add_option("--out", plotDir, "folder for the PNG files")->required()->check(kValue)->type_name("DIR");
  ReportOptions report;
  CLI::App* reportCommand = app.add_subcommand("report", "seeded races of every level summed up for a designer");
  reportCommand->add_option("--races", report.races, "seeds per level and AI level, and of the own race")->check(kValue)->check(WholeNumber(1, 10000));
  reportCommand->add_option("--jobs", report.jobs, "races side by side (default: the cores)")->check(kValue)->check(WholeNumber(1, 1024));
  reportCommand->add_option_function<int>("--level", [&report](const int& n) { report.level = n; }, "only the lap races of this catalogue level (--scene adds the own race)")
      ->check(kValue)
      ->check(WholeNumber(0, 9999));
  reportCommand
      ->add_option_function<std::string>(
          "--scene", [&report](const std::string&) { report.ownRace = true; },
          std::string("only the race of the game's own cars, ") + game::scenes::kRaceTrack + " (--level adds that level)")
      ->check(kValue)
      ->check(CLI::IsMember({game::scenes::kRaceTrack}));
  reportCommand->add_option("--out", report.outDir, "folder for report.md")->required()->check(kValue)->type_name("DIR");
  ReplayCommand replay;
  CLI::App* replayCommand = app.add_subcommand("replay", "a recorded race (drift race --record) run again from its record");
  replayCommand->add_option("file", replay.file, "the record")->required()->type_name("FILE");
  replayCommand->add_flag("--json", replay.json, "the results as JSON");
  replayCommand->add_flag("--window", replay.window, "show it in the window");
  replayCommand->add_option("--store", replay.storePath, "race on this progress file (default: a scratch store)")
      ->check(kValue);
  std::string demoStore;
  CLI::App* demo = app.add_subcommand("menu-demo", "the menus clicked through on a scratch store");
  demo->add_option("--store", demoStore, "run on this progress file instead");

  // CLI11 would call a stray word an unexpected argument; say what it is.
  const std::string_view first = argv[1];
  const bool known = first == "race" || first == "play" || first == "tour" || first == "plot" || first == "report" ||
                     first == "replay" || first == "menu-demo";
  if (!first.starts_with('-') && !known) {
    std::fprintf(stderr, "drift: unknown command '%s' (commands: race, play, tour, plot, report, replay, menu-demo; see drift --help)\n", argv[1]);
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);  // help on stdout, exit 0
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);  // the message on stderr
    return 2;
  }
  if (!plot->parsed() && !ResourcesFound()) return 2;
  if ((race->parsed() || play->parsed()) && !RaceLevelScene(command)) return 2;
  if (race->parsed()) return RaceHeadless(command);
  command.wholeGame = false;
  if (play->parsed()) return Play(command);
  if (tour->parsed()) return Tour(command);
  if (plot->parsed()) return PlotTelemetry(plotCsv, plotDir);
  if (replayCommand->parsed()) return RunReplay(replay);
  if (reportCommand->parsed()) {
    report.driftBinary = std::filesystem::canonical("/proc/self/exe").string();
    return RunBalanceReport(report);
  }
  return MenuDemo(demoStore);
}

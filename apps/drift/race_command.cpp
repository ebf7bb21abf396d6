/*
 * Runs a race without a window, and holds the race flags and scene rules that the play command
 * shares. Flags are parsed into a RaceOptions; RaceLevelScene turns a level's scene name into its
 * index, RaceOptionsOf picks the race kind from the name that is left, and content::RunRace does
 * the racing. The order matters: RaceLevelScene empties a name it resolves, and RunRaceCommand
 * then refuses one still standing unless it is the own race's.
 */
#include "race_command.h"

#include <iostream>
#include <memory>

#include "engine/scene/runtime.h"
#include "game/progression/level_so.h"
#include "game/state/scene_names.h"

void AddRaceFlags(cli::Flags& flags, content::RaceOptions& race) {
  // The lambdas below hold on to `lap` by reference, so `race` has to outlive this call; both
  // callers keep it in a shared command object.
  content::LapRaceOptions& lap = race.lap;
  flags.Level(lap.level, "catalogue index of the level (default: the last level raced)")
      .Laps(race.laps, "laps, 1 to 6 (default: the level's own)")
      .Seed(race.seed)
      .Store(race.storePath)
      .Word("--character", lap.character, "the character to drive and keep selected (default: the selected one)")
      .Number("--ai", lap.aiCars, 0, content::kMaxAICars, "AI cars (default 3)")
      .Word("--difficulty", lap.difficulty, "AI level: easy, normal, hard or expert (default: the level's)",
            {"easy", "normal", "hard", "expert"})
      .Switch("--no-spawner", [&lap] { lap.offroadSpawner = false; }, "no off-road AI car")
      .Fraction("--bot-skill", lap.botSkill, "the player-bot's skill 0..1 (default: drawn from the seed)")
      .Word(
          "--bot-style", [&lap](const std::string& name) { lap.botStyle = content::BotStyleNamed(name); },
          "how the player-bot takes corners: grip, mixed or drift (default: drawn from the seed)",
          {"grip", "mixed", "drift"})
      .Output("--telemetry", race.telemetry, "write every car at every physics step to this CSV file", "FILE.csv")
      .Output("--record", race.record, "write the race's record (frame steps, pauses and the player's hands) to FILE",
              "FILE");
}

bool RaceLevelScene(std::string& scene, content::RaceOptions& race) {
  if (scene.empty() || scene == game::scenes::kRaceTrack) return true;
  // A throwaway runtime for the lookup, prepared before the catalogue is loaded. The catalogue is
  // declared after it and so is released first.
  engine::Runtime runtime;
  content::PrepareGame(runtime);
  const auto catalogue = game::LevelSO::LoadCatalogue();
  for (size_t i = 0; i < catalogue.size(); ++i) {
    if (catalogue[i]->sceneName != scene) continue;
    // Naming the same level twice is fine: for the scene at index 2, --level 2 passes and --level
    // 3 is refused.
    if (race.lap.level && *race.lap.level != static_cast<int>(i)) {
      cli::Fail("--scene " + scene + " is level " + std::to_string(i) + ", not --level " +
                std::to_string(*race.lap.level));
      return false;
    }
    race.lap.level = static_cast<int>(i);
    // Emptied so that callers see a plain lap race from here on; RunRaceCommand would refuse the
    // name, and `play` would open it as a bare scene.
    scene.clear();
    return true;
  }
  // A name that matches no level is left standing, for the caller to refuse or to open as a scene.
  return true;
}

content::RaceOptions RaceOptionsOf(const std::string& scene, const content::RaceOptions& race) {
  content::RaceOptions options = race;
  if (scene == game::scenes::kRaceTrack) options.kind = content::RaceKind::OwnRace;
  return options;
}

int RunRaceCommand(RaceCommand& command) {
  if (!RaceLevelScene(command.scene, command.race)) return 2;
  if (!command.scene.empty() && command.scene != game::scenes::kRaceTrack)
    return cli::Fail(std::string("race --scene takes ") + game::scenes::kRaceTrack + "; the lap races go by --level");
  content::RaceOptions options = RaceOptionsOf(command.scene, command.race);
  // RunRace is given the same std::cout as the JSON below, so its progress interval is zeroed
  // first.
  if (command.json) options.progressEvery = 0.0f;
  std::string error;
  auto result = content::RunRace(options, std::cout, error);
  if (!result) return cli::Fail(error);
  if (command.json) content::PrintResultJson(*result, std::cout);
  else content::PrintResult(*result, std::cout);
  return content::RaceExitCode(*result);
}

void AddRaceCommand(cli::CommandLine& commands) {
  auto command = std::make_shared<RaceCommand>();
  cli::Flags flags = commands.Command("race", "a race headless, the bot at the wheel: a level's lap race or the own race",
                                      [command] { return RunRaceCommand(*command); });
  AddRaceFlags(flags, command->race);
  flags.Switch("--json", command->json, "the results as JSON")
      .Switch("--wait-all", command->race.lap.waitForAll, "race on after the player's finish until every car is through")
      .Scene(command->scene, std::string("a race by its scene: a level's (e.g. Drift_City, as --level) or the race of "
                                         "the game's own cars, ") + game::scenes::kRaceTrack);
}

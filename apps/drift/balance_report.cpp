/*
 * Runs many seeded races as child processes, sums up their JSON results and writes a balance
 * report. PlanRaces lays out the jobs in a fixed order, RunRaces fills in each job's result, and
 * WriteReport turns the jobs into RaceRuns, a Tally and a Career, from which the tables, plots and
 * report.json are made. With a shard asked for, just a share of the plan is raced and stored as
 * JSON; MergeShards later rebuilds the same plan and fills it from those files. Pointers link the
 * stages: a RaceRun points to its Job and a Tally to its RaceRuns, so neither list may grow or
 * move once the next stage has begun.
 */
#include "balance_report.h"
#include "engine/core/file_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "content/play/career_curve.h"
#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "content/scenes/character_roster.h"
#include "content/scenes/paint_colors.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "game/progression/level_so.h"
#include "game/state/progress_keys.h"
#include "game/state/scene_names.h"
#include "chart.h"
#include "command_line.h"
#include "report_compare.h"
#include "report_figures.h"
#include "report_plots.h"
#include "report_progress.h"

// POSIX leaves it to the program to declare this; Spawn passes it on so that a race inherits the
// report's environment.
extern char** environ;

namespace {

// The order here is the order of the jobs in the plan and of the rows in the table of places, so
// changing it renumbers the races of a shard.
constexpr const char* kDifficulties[] = {"easy", "normal", "hard", "expert"};
constexpr const char* kOwnRace = "own race";
// BandOf multiplies by this count while SkillBand writes the 0.2 out, so the two must change
// together.
constexpr int kSkillBands = 5;  // of 0.2 each

// One race to run and what came of it. PlanRaces fills in the upper fields, RunRaces or
// MergeShards the result and error.
struct Job {
  bool ownRace = false;
  int level = 0;           // catalogue index of a lap race
  std::string race;        // the level's name, or kOwnRace
  // Empty on a lap race means that no --difficulty is passed and the level file decides.
  std::string difficulty;  // of a lap race
  bool levelsOwnAI = false;  // the AI level the level's file sets, the one a player meets
  int seed = 0;
  int index = 0;  // in the plan: shards split the plan by it
  // Paths in the scratch folder, distinct for each job because races run side by side.
  std::string store, output, errors;
  // Stays 0 when the race could not be started; RunRaces matches ended children by it.
  pid_t pid = 0;
  // JSON null until the race has given an object, and null again after a failed one.
  nlohmann::json result;
  std::string error;  // why it gave no result: the race's last line on stderr
};

// One `drift race` on its own scratch store, stdout into a file.
pid_t Spawn(const std::string& binary, Job& job) {
  // These actions are carried out in the child before the program starts, so the report's own
  // stdout and stderr stay untouched.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, job.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, job.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string level = std::to_string(job.level), seed = std::to_string(job.seed);
  // Options shared by both kinds of race; what follows picks the scene or the level.
  std::vector<std::string> args = {binary, "race", "--laps", "1", "--seed", seed, "--json", "--store", job.store};
  if (job.ownRace) {
    args.insert(args.end(), {"--scene", game::scenes::kRaceTrack});
  } else {
    // On to the last car, so every car's lap is timed, not only those ahead of the player.
    args.insert(args.end(), {"--level", level, "--wait-all"});
    // No AI level given: the level file's own.
    if (!job.difficulty.empty()) args.insert(args.end(), {"--difficulty", job.difficulty});
  }
  // The pointers lead into the strings of args, so args must be complete before this loop: a later
  // insert could move the strings and leave argv dangling.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns an error number rather than setting errno. Any failure becomes pid 0,
  // which RunRaces takes as not started.
  if (posix_spawn(&pid, binary.c_str(), &files, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// What the report reads of one car of one race.
struct CarRun {
  int slot = -1;
  bool player = false;
  std::string model;  // the car model, or the own race's car name
  // Empty when the race gave no skill for the car; such cars are left out of the skill bands.
  std::optional<double> skill;
  int place = 0;
  std::vector<double> laps;
};

// One finished race in a single shape for both kinds. In the own race prize and driftPoints stay
// 0, since ReadRace takes neither from its output.
struct RaceRun {
  const Job* job = nullptr;
  int playerPlace = 0;
  double driftXP = 0, prize = 0, driftPoints = 0;
  std::vector<CarRun> cars;
  // The first car with place 1, or nullptr when no car has it, which callers must check. The
  // pointer leads into cars and lasts as long as that list is left alone.
  const CarRun* Winner() const {
    for (const CarRun& c : cars)
      if (c.place == 1) return &c;
    return nullptr;
  }
};

// Anything but an array gives an empty list, and entries that are not numbers are dropped: [61.2,
// null, 60.8] becomes two laps.
std::vector<double> Numbers(const nlohmann::json& list) {
  std::vector<double> out;
  if (list.is_array())
    for (const auto& v : list)
      if (v.is_number()) out.push_back(v.get<double>());
  return out;
}

// The last line a `drift race --json` printed, read as a race; empty when the
// player did not finish or the output is not a result.
std::optional<RaceRun> ReadRace(const Job& job) {
  // at() and get() throw on a missing key or a wrong type, so one bad field drops the whole race
  // instead of leaving a half-read one in the sums.
  try {
    const nlohmann::json& r = job.result;
    // A failed job's result is null and ends here, as does a race the player did not finish. The
    // latter still counts as a result in RunRaces, so of 36 races with 1 failed and 2 unfinished
    // the report sums up 33.
    if (!r.is_object() || !r.value("finished", false)) return std::nullopt;
    RaceRun run;
    run.job = &job;
    // The two kinds print different shapes: the own race has "cars" with a "name", a lap race has
    // "rows" with a "car" and a skill.
    if (job.ownRace) {
      for (const auto& c : r.at("cars")) {
        CarRun car;
        car.slot = c.at("gridSlot").get<int>();
        car.player = c.at("player").get<bool>();
        car.model = c.at("name").get<std::string>();
        car.place = c.at("place").get<int>();
        car.laps = Numbers(c.at("lapTimes"));
        // The own race's place is taken from the player's entry among the cars; a lap race names
        // it in a field of its own.
        if (car.player) run.playerPlace = car.place;
        run.cars.push_back(std::move(car));
      }
      run.driftXP = r.at("earnedXP").get<double>();
    } else {
      for (const auto& row : r.at("rows")) {
        CarRun car;
        car.slot = row.at("gridSlot").get<int>();
        car.player = row.at("player").get<bool>();
        car.model = row.at("car").get<std::string>();
        // The key must be there, though it may be null. The at() check comes first because
        // operator[] on a const object must not be given a missing key.
        if (row.at("skill").is_number()) car.skill = row["skill"].get<double>();
        car.place = row.at("place").get<int>();
        car.laps = Numbers(row.at("lapTimes"));
        run.cars.push_back(std::move(car));
      }
      run.playerPlace = r.at("playerPlace").get<int>();
      run.driftXP = r.at("earnedXP").get<double>();
      run.prize = r.at("prize").get<double>();
      run.driftPoints = r.at("driftPoints").get<double>();
    }
    return run;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// A whole of 0 gives 0 rather than a division by zero; 3 of 8 comes to 37.5.
std::string Percent(int part, int whole) { return Fixed(whole > 0 ? 100.0 * part / whole : 0.0) + " %"; }

// Band 3 covers 0.6 to 0.8.
std::string SkillBand(int band) {
  return Fixed(band * 0.2) + "-" + Fixed((band + 1) * 0.2);
}

// A skill of 0.65 gives 3.25 and so band 3. The clamp puts 1.0, which comes to 5, into the last
// band, 4, and anything below 0 into band 0.
int BandOf(double skill) { return std::clamp(static_cast<int>(skill * kSkillBands), 0, kSkillBands - 1); }

// One car of a race kind over all its runs: the models seen on its slot, its laps.
struct SlotSummary {
  // A set, since the seeds may put different models on one slot; Label then joins them in sorted
  // order, as "A/B".
  std::set<std::string> models;
  bool player = false;
  std::vector<double> laps;
  std::string Label() const {
    std::string names;
    for (const auto& m : models) names += (names.empty() ? "" : "/") + m;
    return player ? "you (" + names + ")" : names;
  }
};

// A scratch player who owns the job's level, so any level can be raced.
void MakeScratchStore(const Job& job) {
  // Taking the error code keeps remove from throwing; a missing file is no error to it anyway.
  std::error_code ec;
  std::filesystem::remove(job.store, ec);
  engine::Store store(job.store);
  // The own race is started by its scene and needs no level bought.
  if (!job.ownRace) store.SetInt(game::keys::LevelBought(job.race), 1);
  store.Flush();
}

namespace fs = std::filesystem;

// What a report races: the jobs in catalogue order, the own race's last.
struct Plan {
  // A job's index is its position here. Pointers to the jobs are held while racing and reporting,
  // so nothing may be added after PlanRaces.
  std::vector<Job> jobs;
  std::vector<std::string> raceNames;  // in catalogue order, the own race last
  bool ownRace = false;                // the own race is among them
};

// The same options and catalogue must give the same jobs in the same order, because shards and
// merge find a race by its index alone. Two levels whose AI is one of the named ones, with 4
// seeds, make 2 x 4 x 4 = 32 lap races and 4 own races; level 0 on hard with seed 3 has index 2 x
// 4 + 2 = 10.
Plan PlanRaces(const ReportOptions& options, const std::vector<std::shared_ptr<const game::LevelSO>>& catalogue,
               const fs::path& scratch) {
  Plan plan;
  const bool ownRaceAsked = !options.scene.empty();
  // With neither --level nor --scene everything is raced; with one of them just that kind, with
  // both the one level and the own race.
  const bool all = !options.level && !ownRaceAsked;
  plan.ownRace = all || ownRaceAsked;
  // Index and file names both come from the size before the push, so the job at index 10 writes
  // race_10.json.
  auto addJob = [&](Job job) {
    const std::string name = "race_" + std::to_string(plan.jobs.size());
    job.index = static_cast<int>(plan.jobs.size());
    job.store = (scratch / (name + ".db")).string();
    job.output = (scratch / (name + ".json")).string();
    job.errors = (scratch / (name + ".err")).string();
    plan.jobs.push_back(std::move(job));
  };
  for (size_t l = 0; l < catalogue.size(); ++l) {
    // An empty optional is unequal to any index, so --scene alone skips all levels here.
    if (!all && options.level != static_cast<int>(l)) continue;
    plan.raceNames.push_back(catalogue[l]->uniqueLevelName);
    const float ownAI = content::LevelDifficulty(catalogue[l]->sceneName);
    // Every named AI level, and the level file's own when it is a number between them.
    std::vector<std::string> difficulties(std::begin(kDifficulties), std::end(kDifficulties));
    // An exact comparison: if no name stands for the file's value, an empty name is added and the
    // level gets five rows of seeds instead of four.
    if (std::none_of(difficulties.begin(), difficulties.end(),
                     [ownAI](const std::string& d) { return content::DifficultyLevel(d) == ownAI; }))
      difficulties.emplace_back();
    for (const std::string& difficulty : difficulties)
      for (int seed = 1; seed <= options.races; ++seed) {
        Job job;
        job.level = static_cast<int>(l);
        job.race = catalogue[l]->uniqueLevelName;
        job.difficulty = difficulty;
        // Marks the races whose XP feeds the career. The test for an empty name comes first, so
        // that DifficultyLevel is asked about real names alone.
        job.levelsOwnAI = difficulty.empty() || content::DifficultyLevel(difficulty) == ownAI;
        job.seed = seed;
        addJob(std::move(job));
      }
  }
  // The own race has to come last: WriteTables drops the final race name to get the list of
  // levels.
  if (plan.ownRace) {
    plan.raceNames.push_back(kOwnRace);
    for (int seed = 1; seed <= options.races; ++seed) {
      Job job;
      job.ownRace = true;
      job.race = kOwnRace;
      job.seed = seed;
      addJob(std::move(job));
    }
  }
  return plan;
}

// The last non-empty line of a file, "" when there is none.
std::string LastLine(const std::string& path) {
  // A file that cannot be opened yields no lines and so "", the same as an empty one.
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

// Names a job in messages, for instance "race 10 (NAME, hard, seed 3)".
std::string Describe(const Job& job) {
  const std::string ai = job.difficulty.empty() ? "the level's AI" : job.difficulty;
  return "race " + std::to_string(job.index) + " (" + job.race + (job.ownRace ? "" : ", " + ai) +
         ", seed " + std::to_string(job.seed) + ")";
}

// Runs the jobs `width` at a time, each one's JSON result read once it ends, its
// progress on stderr. Returns how many gave no result; each says why on stderr.
int RunRaces(const std::string& binary, std::vector<Job*> jobs, int width) {
  ReportProgress progress(static_cast<int>(jobs.size()));
  // Each scratch store is written while other races run, the next one ready before
  // a race ends, so a finished race's place is filled at once.
  size_t next = 0, running = 0, prepared = 0;
  // prepared is either equal to next or one ahead of it. With three jobs and a width of 2, stores
  // 0 and 1 are made as their races start, and store 2 while both run, so race 2 can start as soon
  // as one ends.
  int failed = 0;
  while (next < jobs.size() || running > 0) {
    while (running < static_cast<size_t>(width) && next < jobs.size()) {
      // Makes the store only if the step below, before the wait, has not done so already.
      if (prepared == next) MakeScratchStore(*jobs[prepared++]);
      jobs[next]->pid = Spawn(binary, *jobs[next]);
      if (jobs[next]->pid > 0) {
        ++running;
      } else {
        // A race that could not start takes up no place among the running ones, so the inner loop
        // goes straight on to the next job.
        ++failed;
        jobs[next]->error = "could not be started";
        cli::Say("report: " + Describe(*jobs[next]) + " could not be started");
        progress.Done();
      }
      ++next;
    }
    // With nothing running, the inner loop has used up all the jobs, so the outer one ends;
    // waiting here would find no child.
    if (running == 0) continue;
    if (prepared == next && prepared < jobs.size()) MakeScratchStore(*jobs[prepared++]);
    int status = 0;
    // Waits for whichever child ends first, not for a certain one, so a long race does not hold up
    // the places of short ones.
    const pid_t done = waitpid(-1, &status, 0);
    if (done <= 0) break;
    --running;
    // Jobs that never started have pid 0 and cannot match, since done is above 0 here.
    for (Job* job : jobs)
      if (job->pid == done) {
        // The last non-empty line is the result, so anything printed before it does no harm. With
        // exceptions off, text that is not JSON comes back as a discarded value.
        job->result = nlohmann::json::parse(LastLine(job->output), nullptr, false);
        if (job->result.is_discarded() || !job->result.is_object()) {
          // Null in place of a discarded or odd value gives ReadRace and the written JSON one
          // plain mark for no result.
          job->result = nullptr;
          ++failed;
          // The race's own words, kept: a failing race in a report leaves a trace.
          job->error = LastLine(job->errors);
          // So the error is never empty for a failed race, and RacesJson, which skips empty ones,
          // writes it down.
          if (job->error.empty()) job->error = "exit status " + std::to_string(WEXITSTATUS(status)) + ", nothing on stderr";
          cli::Say("report: " + Describe(*job) + " gave no result: " + job->error);
        }
        progress.Done();
      }
  }
  progress.Finish();
  return failed;
}

// Sums over the finished races, by race kind (a level, or the own race).
struct Tally {
  // Maps keep the slots sorted, which gives the tables their row order and Aggregate the highest
  // slot.
  std::map<std::string, std::map<int, SlotSummary>> slots;  // race -> grid slot -> car
  std::map<std::string, std::map<int, int>> slotWins;       // race -> grid slot -> races won
  std::map<std::string, int> finishedRaces;
  // The skill counts cover lap races alone, as does playerLapWins; the cars counted are all those
  // with a skill, not just winners.
  int skillCars[kSkillBands] = {}, skillWins[kSkillBands] = {}, lapRaces = 0, playerLapWins = 0;
  // An empty difficulty stands for races at a level file's own AI where no name matches it.
  std::map<std::string, std::map<std::string, std::vector<double>>> places;  // difficulty -> level ("" all) -> player places
  std::vector<double> ownRacePlaces;
  // Points into the list given to Aggregate, which must outlive the tally.
  std::map<std::string, std::map<int, std::vector<const RaceRun*>>> byPlace;  // race -> player place -> runs
  std::map<std::string, std::vector<double>> ownAIXP;  // level -> XP a race at the level's own AI level
  std::vector<double> ownRaceXP;
  int slotCount = 0;  // grid slots of the largest grid
};

// One pass over the finished races that adds each to the sums of its race kind. The caller must
// have the list complete before the call, as byPlace keeps addresses of its elements.
Tally Aggregate(const std::vector<RaceRun>& runs) {
  Tally t;
  for (const RaceRun& run : runs) {
    const Job& job = *run.job;
    ++t.finishedRaces[job.race];
    for (const CarRun& car : run.cars) {
      // Keyed by race name and slot, so the laps of a level are pooled over all its AI levels and
      // seeds.
      SlotSummary& s = t.slots[job.race][car.slot];
      s.models.insert(car.model);
      s.player = s.player || car.player;
      s.laps.insert(s.laps.end(), car.laps.begin(), car.laps.end());
      if (!job.ownRace && car.skill) ++t.skillCars[BandOf(*car.skill)];
    }
    // A race without a car in place 1 still counts as finished but gives no slot a win, so the
    // shares of a race may add up to less than 100 %.
    if (const CarRun* winner = run.Winner()) {
      ++t.slotWins[job.race][winner->slot];
      if (!job.ownRace) {
        // A winner with a skill counts for its band; one without counts for the player-bot if it
        // is the player, and otherwise for neither.
        if (winner->skill) ++t.skillWins[BandOf(*winner->skill)];
        else t.playerLapWins += winner->player;
      }
    }
    if (job.ownRace) {
      t.ownRacePlaces.push_back(run.playerPlace);
      t.ownRaceXP.push_back(run.driftXP);
    } else {
      ++t.lapRaces;
      // Each place is entered twice: under the level for its own column, and under "" for the
      // row's mean, count and wins.
      t.places[job.difficulty][job.race].push_back(run.playerPlace);
      t.places[job.difficulty][""].push_back(run.playerPlace);
      // Drift XP and prize together, as the career lives on both: 40 from drifts and a prize of
      // 100 enter as 140.
      if (job.levelsOwnAI) t.ownAIXP[job.race].push_back(run.driftXP + run.prize);
    }
    t.byPlace[job.race][run.playerPlace].push_back(&run);
  }
  // The last key is the highest slot, so slots 0, 1 and 5 give a count of 6; the gap shows as "-"
  // in the table.
  for (const auto& [race, bySlot] : t.slots)
    if (!bySlot.empty()) t.slotCount = std::max(t.slotCount, bySlot.rbegin()->first + 1);
  return t;
}

// The career of a fresh player who always races the best-paying level owned, at the
// AI level its file sets, earning what those races earned here.
struct Career {
  // In the order of buying. The table reads items and curve by the same index, so they must stay
  // in step.
  std::vector<content::CareerItem> items;
  // Mean XP of a race on the first level; empty when no such race finished, and then neither the
  // career table nor its plot is made.
  std::optional<double> firstIncome;
  int startCash = game::keys::kNewPlayerCash;
  std::vector<content::CareerStep> curve;
};

// Lists what there is to buy, levels first, then colours, then characters, and has CareerCurve
// work out when each is affordable. A level also carries the mean XP of its races, so buying it
// can raise the income; colours and characters carry none.
Career CareerOf(const Tally& t, const std::vector<std::shared_ptr<const game::LevelSO>>& catalogue, engine::Runtime& runtime) {
  Career c;
  for (size_t l = 0; l < catalogue.size(); ++l) {
    const auto found = t.ownAIXP.find(catalogue[l]->uniqueLevelName);
    std::optional<double> income;
    if (found != t.ownAIXP.end()) income = Mean(found->second);
    // The first level is where the career begins, so it sets the starting income instead of being
    // an item with a cost.
    if (l == 0) c.firstIncome = income;
    else c.items.emplace_back("level " + catalogue[l]->uniqueLevelName, catalogue[l]->cost, income);
  }
  const auto colours = content::LoadPaintColors(runtime.GetResources());
  for (const content::PaintColor& colour : colours)
    if (colour.id != 0) c.items.emplace_back("colour " + colour.name, colour.cost);  // colour 0 is free
  const auto roster = content::LoadCharacterRoster(runtime.GetResources());
  for (size_t i = 1; i < roster.characters.size(); ++i)  // the first character is free
    c.items.emplace_back("character " + roster.characters[i].name, roster.characterPrice);
  // Without a first income the curve is worked out from 0, but its readers check firstIncome
  // before using it.
  c.curve = content::CareerCurve(c.items, c.startCash, c.firstIncome.value_or(0.0));
  return c;
}

// report.md's tables and prose.
void WriteTables(std::ostream& md, const ReportOptions& options, const Plan& plan, size_t finished, int failed,
                 Tally& t, const Career& career, const std::string& firstLevel) {
  // The tally comes in non-const because looking up a race with operator[] adds an empty entry
  // when nothing of it finished; that entry then reads as no rows or a count of 0.
  const std::vector<std::string>& raceNames = plan.raceNames;
  // The text is read again by TablesOf, so a table must have its heading on a "## " line, its rows
  // starting with "|" and a blank line after it. The first line also has to match the opening text
  // in kReportMd.
  md << "# Balance report\n\n" << options.races << " seeded one-lap races per level and AI level";
  if (plan.ownRace) md << " and of the " << kOwnRace << " (`drift race --scene " << game::scenes::kRaceTrack << "`)";
  md << ", " << plan.jobs.size() << " races in all, " << finished << " finished by the player-bot";
  if (failed) md << " (" << failed << " gave no result)";
  md << ". The lap races run on until every car is through, so every car's lap is timed. "
     << "The player-bot starts from slot 0 of a lap race; in the " << kOwnRace
     << " every car's slot is drawn from the seed (slot 0 is pole).\n";

  md << "\n## Lap times per car (s)\n\nA one-lap race's lap starts from the grid.\n\n"
     << "| Race | Slot | Car | Laps | Best | Median | Worst | Spread |\n|---|---|---|---|---|---|---|---|\n";
  for (const std::string& race : raceNames)
    for (const auto& [slot, car] : t.slots[race]) {
      // min_element and max_element on an empty list would return its end, which must not be read.
      if (car.laps.empty()) continue;
      const double best = *std::min_element(car.laps.begin(), car.laps.end());
      const double worst = *std::max_element(car.laps.begin(), car.laps.end());
      md << "| " << race << " | " << slot << " | " << car.Label() << " | " << car.laps.size() << " | " << Fixed(best, 2)
         << " | " << Fixed(Median(car.laps), 2) << " | " << Fixed(worst, 2) << " | " << Fixed(worst - best, 2) << " |\n";
    }

  const int slotCount = t.slotCount;
  md << "\n## Win share by grid slot\n\nShare of the finished races won by the car that started from each slot.\n\n| Race | Races |";
  for (int s = 0; s < slotCount; ++s) md << " slot " << s << " |";
  md << "\n|---|---|";
  for (int s = 0; s < slotCount; ++s) md << "---|";
  md << "\n";
  for (const std::string& race : raceNames) {
    md << "| " << race << " | " << t.finishedRaces[race] << " |";
    // "-" marks a slot that held no car in this race, as grids differ in size; a slot with a car
    // that never won shows a share of 0.
    for (int s = 0; s < slotCount; ++s)
      md << " " << (t.slots[race].count(s) ? Percent(t.slotWins[race][s], t.finishedRaces[race]) : std::string("-"))
         << " |";
    md << "\n";
  }

  md << "\n## Win share by AI skill\n\n";
  // Guards the divisions by lapRaces below.
  if (t.lapRaces > 0) {
    md << "Lap races: each AI driver's skill is drawn from the seed around the AI level (easy 0.3, normal 0.6, hard 0.85, "
          "expert 1.0, give or take 0.25).\n\n| Driver skill | Cars | Races won | Share of races won | Wins per car |\n"
          "|---|---|---|---|---|\n"
       << "| the player-bot | " << t.lapRaces << " | " << t.playerLapWins << " | " << Percent(t.playerLapWins, t.lapRaces)
       << " | " << Fixed(static_cast<double>(t.playerLapWins) / t.lapRaces, 2) << " |\n";
    // The share is over all lap races, the last column over the cars of the band: 10 wins by 40
    // cars in 50 races are 20 % of the races but 0.25 wins per car. A band without cars gets 0.
    for (int b = 0; b < kSkillBands; ++b)
      md << "| " << SkillBand(b) << " | " << t.skillCars[b] << " | " << t.skillWins[b] << " | "
         << Percent(t.skillWins[b], t.lapRaces) << " | "
         << Fixed(t.skillCars[b] ? static_cast<double>(t.skillWins[b]) / t.skillCars[b] : 0.0, 2) << " |\n";
  }
  if (plan.ownRace)
    md << "\nThe " << kOwnRace << "'s rivals all drive with the AI settings of the car file; no skill is drawn per car "
       << "(the seed moves only where each one wanders on the road), so it has no skill bands: see its grid slots above.\n";

  md << "\n## The player-bot's places by AI level\n\n| AI level | Races | Mean place | Wins |";
  // Leaves out the own race, which PlanRaces puts last; it has no AI level and is told of in a
  // sentence below the table.
  std::vector<std::string> levelsRun(raceNames.begin(), raceNames.end() - (plan.ownRace ? 1 : 0));
  for (const auto& race : levelsRun) md << " " << race << " |";
  md << "\n|---|---|---|---|";
  for (size_t i = 0; i < levelsRun.size(); ++i) md << "---|";
  md << "\n";
  // Places are stored as doubles, but small whole numbers are exact in them, so comparing with 1.0
  // is sound.
  auto wins = [](const std::vector<double>& p) { return std::count(p.begin(), p.end(), 1.0); };
  std::vector<std::string> rows(std::begin(kDifficulties), std::end(kDifficulties));
  // The extra row is there if at least one such race finished.
  if (t.places.count("")) rows.emplace_back();  // the levels whose own AI level is a number
  for (const std::string& d : rows) {
    // The reference stays valid while the loop below looks up other entries, as a std::map does
    // not move its elements.
    const auto& p = t.places[d][""];
    md << "| " << (d.empty() ? "each level's own" : d) << " | " << p.size() << " | " << Fixed(Mean(p), 2) << " | "
       << wins(p) << " |";
    for (const auto& race : levelsRun) {
      // find, not operator[], so a level without races at this AI level shows "-" rather than a
      // mean of nothing.
      const auto found = t.places[d].find(race);
      md << " " << (found == t.places[d].end() ? std::string("-") : Fixed(Mean(found->second), 2)) << " |";
    }
    md << "\n";
  }
  if (plan.ownRace) {
    const auto& p = t.ownRacePlaces;
    md << "\nThe " << kOwnRace << " has no AI levels: " << p.size() << " races, mean place " << Fixed(Mean(p), 2) << ", "
       << wins(p) << " wins.\n";
  }

  md << "\n## XP per race by place\n\nWhat the race paid the player: converted drift points and the place prize.\n\n"
     << "| Race | Place | Races | Mean XP | from drifts | prize | Drift points |\n|---|---|---|---|---|---|---|\n";
  for (const std::string& race : raceNames)
    for (const auto& [place, list] : t.byPlace[race]) {
      // The lists have one entry per run, so the mean total is the sum of the two means: drifts of
      // 30 and 50 with prizes of 100 each give 40 + 100 = 140.
      std::vector<double> drift, prize, points;
      for (const RaceRun* r : list) drift.push_back(r->driftXP), prize.push_back(r->prize), points.push_back(r->driftPoints);
      md << "| " << race << " | " << place << " | " << list.size() << " | " << Fixed(Mean(drift) + Mean(prize)) << " | "
         << Fixed(Mean(drift)) << " | " << Fixed(Mean(prize)) << " | " << Fixed(Mean(points)) << " |\n";
    }
  if (!t.ownRaceXP.empty()) {
    const bool none = std::all_of(t.ownRaceXP.begin(), t.ownRaceXP.end(), [](double x) { return x == 0.0; });
    md << "\nThe " << kOwnRace << (none ? " paid no XP in any of its races: it has no drift scorer and no prize."
                                        : " changed the XP balance in some races (see above).")
       << "\n";
  }

  md << "\n## Career from a fresh store\n\n";
  if (!career.firstIncome) {
    md << "The career starts on the first level, which was not raced (run the report without --level, or with --level 0).\n";
  } else {
    md << career.startCash << " XP to start. The player races the best-paying level owned at the AI level its file sets, "
       << "earning the mean XP such races paid above (" << Fixed(*career.firstIncome) << " XP on " << firstLevel
       << "), and buys the levels, then the colours for the car, then the characters, each in catalogue order. "
       << "Prizes do not depend on the laps.\n\n"
       << "| Item | Cost | Races before it is affordable | XP earned by then | XP a race from then on |\n|---|---|---|---|---|\n";
    // The income of the best-paying level owned so far. It is raised before the row is written,
    // since the last column tells the income with that item already bought: from 120, a level
    // paying 90 leaves it at 120 and one paying 200 lifts it to 200.
    double rate = *career.firstIncome;
    for (size_t i = 0; i < career.items.size(); ++i) {
      if (career.items[i].xpPerRace) rate = std::max(rate, *career.items[i].xpPerRace);
      // A negative race count in the curve stands for an item that is never affordable. The
      // starting cash is taken off, so the fourth column holds what racing brought in.
      md << "| " << career.items[i].what << " | " << career.items[i].cost << " | "
         << (career.curve[i].races < 0 ? std::string("never") : std::to_string(career.curve[i].races)) << " | "
         << Fixed(career.curve[i].earned - career.startCash, 0) << " | " << Fixed(rate, 0) << " |\n";
    }
  }
}

// The plots beside report.md, each linked from it.
void WritePlots(std::ostream& md, const fs::path& out, const Plan& plan, Tally& t, const Career& career) {
  md << "\n## Plots\n\n";
  if (!kPlotsBuilt) {
    md << "Plots are not available: this drift was built without cairo (scripts/setup.sh installs it).\n";
    return;
  }
  // Links an image only when the plot function says that it was drawn, so report.md does not point
  // to a missing file.
  auto link = [&](bool drawn, const std::string& file, const std::string& caption) {
    if (drawn) md << "![" << caption << "](" << file << ")\n\n";
  };
  const std::vector<std::string>& raceNames = plan.raceNames;
  for (size_t r = 0; r < raceNames.size(); ++r) {
    std::vector<PlotSeries> cars;
    for (const auto& [slot, car] : t.slots[raceNames[r]])
      if (!car.laps.empty()) cars.push_back({"slot " + std::to_string(slot) + ": " + car.Label(), car.laps});
    // Numbered by the race's place in raceNames, as lap_times_0.png, so that a race name need not
    // be fit for a file name; the caption carries the name.
    const std::string file = "lap_times_" + std::to_string(r) + ".png";
    link(PlotSpread(out / file, "Lap times per car, " + raceNames[r], "lap time (s)", cars), file,
         "Lap times per car, " + raceNames[r]);
  }
  std::vector<std::string> slotNames;
  for (int s = 0; s < t.slotCount; ++s) slotNames.push_back("slot " + std::to_string(s));
  std::vector<PlotSeries> shares;
  for (const std::string& race : raceNames) {
    // One value per slot of the largest grid, to match slotNames. A race with no finished run gets
    // zeros instead of a division by zero.
    PlotSeries s{race, {}};
    for (int k = 0; k < t.slotCount; ++k)
      s.values.push_back(t.finishedRaces[race] ? 100.0 * t.slotWins[race][k] / t.finishedRaces[race] : 0.0);
    shares.push_back(std::move(s));
  }
  link(PlotShares(out / "win_share_by_slot.png", "Share of races won from each grid slot", "grid slot", slotNames, shares),
       "win_share_by_slot.png", "Win share by grid slot");
  if (t.lapRaces > 0) {
    // Names and values run in step, the player-bot first and then the five bands, six of each.
    std::vector<std::string> bands = {"the player-bot"};
    PlotSeries skill{"lap races", {100.0 * t.playerLapWins / t.lapRaces}};
    for (int b = 0; b < kSkillBands; ++b) {
      bands.push_back("skill " + SkillBand(b));
      skill.values.push_back(100.0 * t.skillWins[b] / t.lapRaces);
    }
    link(PlotShares(out / "win_share_by_skill.png", "Share of lap races won by driver skill", "AI driver skill", bands,
                    {skill}),
         "win_share_by_skill.png", "Win share by AI skill");
  }
  if (career.firstIncome)
    link(PlotCareer(out / "career.png", career.startCash, career.items, career.curve), "career.png",
         "Career from a fresh store");
}

// Races side by side: the cores, or fewer when asked; more than the cores only slows
// every race down, so a larger --jobs is capped, and said.
int JobWidth(int asked) {
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. The width
  // must be at least 1, as RunRaces would loop without end if it could start nothing.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (asked <= 0) return cores;
  if (asked > cores)
    cli::Say("--jobs " + std::to_string(asked) + " is more than the " + std::to_string(cores) + " cores: running " +
             std::to_string(cores) + " races at once");
  return std::min(asked, cores);
}

// report.json and the shard files: what each race was, and what it printed.
nlohmann::json RacesJson(const std::vector<const Job*>& jobs) {
  // Failed races are listed too, with a null result and their error, because MergeShards requires
  // each planned index to be present.
  nlohmann::json races = nlohmann::json::array();
  for (const Job* job : jobs) {
    // The index is what merge places the race by; the other fields but the result and error are
    // for the reader.
    nlohmann::json race = {{"index", job->index}, {"race", job->race}, {"ownRace", job->ownRace},
                           {"seed", job->seed}, {"result", job->result}};
    // How long a race took is the machine's, not the race's: same races, same file.
    if (race["result"].is_object()) race["result"].erase("wallSeconds");
    if (!job->ownRace) race["level"] = job->level, race["difficulty"] = job->difficulty;
    if (!job->error.empty()) race["error"] = job->error;
    races.push_back(std::move(race));
  }
  return races;
}

// Just the options that shape the plan. MergeShards demands that they are equal in all shards and
// plans anew from them, so an option that changes which races are run must be added here, while
// --jobs and --out may differ from shard to shard.
nlohmann::json OptionsJson(const ReportOptions& options) {
  return {{"races", options.races}, {"level", options.level ? nlohmann::json(*options.level) : nlohmann::json()},
          {"scene", options.scene}};
}

// Every table of report.md by its section, cells that are numbers as numbers.
nlohmann::json TablesOf(const std::string& md) {
  // Reads the lines in turn: a "## " line sets the section, the first "|" line after other text
  // opens a table with its columns, and later ones are rows.
  nlohmann::json tables = nlohmann::json::array();
  std::istringstream in(md);
  std::string line, section;
  nlohmann::json* table = nullptr;
  // Drops the first pipe, splits at the others and trims spaces: "| a | 1.5 |" gives "a" and
  // "1.5". Nothing follows the last pipe, so no empty cell is added at the end.
  auto cells = [](const std::string& row) {
    std::vector<std::string> out;
    std::stringstream parts(row.substr(1));
    for (std::string cell; std::getline(parts, cell, '|');) {
      const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      out.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    return out;
  };
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    if (line.rfind("|", 0) != 0) {
      // Any line that is not part of a table closes the open one, so that the next "|" line is
      // taken as a header again.
      table = nullptr;
      continue;
    }
    if (line.rfind("|---", 0) == 0) continue;
    if (!table) {
      tables.push_back({{"section", section}, {"columns", cells(line)}, {"rows", nlohmann::json::array()}});
      // push_back may move the elements of the array, so the pointer is taken afresh after each
      // one; adding rows to the table does not move it.
      table = &tables.back();
      continue;
    }
    nlohmann::json row = nlohmann::json::array();
    for (const std::string& cell : cells(line)) {
      char* end = nullptr;
      const double v = std::strtod(cell.c_str(), &end);
      // A cell is a number only if strtod used all of it: "12.5" is one, while "12.5 %" and "-"
      // stay text. The empty cell is tested for by itself, since strtod stops at its end as well.
      if (!cell.empty() && end && *end == '\0') row.push_back(v);
      else row.push_back(cell);
    }
    (*table)["rows"].push_back(std::move(row));
  }
  return tables;
}

// "K/N" with 1 <= K <= N.
bool ParseShard(const std::string& text, int& k, int& n) {
  // stoi stops quietly at the first character it cannot use, so used is compared with the full
  // length: "3x/8" uses 1 of 2 characters and is refused. On a false return k and n may already
  // have changed.
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  // stoi throws both on text without a number and on one too large for an int.
  try {
    size_t used = 0;
    k = std::stoi(text.substr(0, slash), &used);
    if (used != slash) return false;
    n = std::stoi(text.substr(slash + 1), &used);
    if (used != text.size() - slash - 1) return false;
  } catch (const std::exception&) {
    return false;
  }
  return n >= 1 && n <= 100000 && k >= 1 && k <= n;
}

// A report's files: an old one of the same kind is replaced whole, anything else refused.
constexpr engine::OutputKind kReportMd{"a balance report", "# Balance report"};
// This opening comes from how WriteJson writes: nlohmann::json sorts its keys, which puts
// "options" first, and dump(1) indents by one space. A new top-level key sorting before "options",
// or another indent, would change how the files begin.
constexpr engine::OutputKind kReportJson{"a report's JSON", "{\n \"options\""};

bool WriteJson(const fs::path& file, const nlohmann::json& json, std::string& error) {
  return engine::OutputFile::WriteWhole(file.string(), kReportJson, json.dump(1) + "\n", error);
}

// A private scratch folder for the races' stores and outputs, removed after: a
// report deletes nothing it did not make.
struct Scratch {
  // Empty when the folder could not be made, which the caller has to check.
  fs::path path;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "drift-report-XXXXXX").string();
    // mkdtemp replaces the six X's in the string itself, so it needs a buffer it can write to, and
    // it makes the folder for this user alone.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    // With no folder made there is nothing to remove. The error code keeps a failed removal from
    // throwing out of the destructor.
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// The report of races run (or merged from shards): report.md, report.json, plots,
// and compare.md when asked.
int WriteReport(const ReportOptions& options, const Plan& plan, int failed, const std::string& how,
                const std::vector<std::shared_ptr<const game::LevelSO>>& catalogue, engine::Runtime& runtime) {
  const fs::path out(options.outDir);
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return cli::Fail("cannot make " + out.string() + ": " + ec.message());
  // Filled to the end before Aggregate, which keeps pointers to the elements.
  std::vector<RaceRun> runs;
  std::vector<const Job*> all;
  for (const Job& job : plan.jobs) {
    all.push_back(&job);
    if (auto run = ReadRace(job)) runs.push_back(std::move(*run));
  }
  Tally tally = Aggregate(runs);
  const Career career = CareerOf(tally, catalogue, runtime);

  std::ostringstream md;
  WriteTables(md, options, plan, runs.size(), failed, tally, career, catalogue[0]->uniqueLevelName);
  // Comes before report.md is written because the links to the drawn plots are part of its text.
  WritePlots(md, out, plan, tally, career);
  std::string error;
  if (!engine::OutputFile::WriteWhole((out / "report.md").string(), kReportMd, md.str(), error)) return cli::Fail(error);
  // The tables are read back out of the finished markdown, so the JSON holds the same rounded
  // figures as report.md.
  const nlohmann::json report = {{"version", 1}, {"options", OptionsJson(options)}, {"tables", TablesOf(md.str())},
                                 {"races", RacesJson(all)}};
  if (!WriteJson(out / "report.json", report, error)) return cli::Fail(error);
  std::printf("Wrote %s and report.json: %zu races %s\n", (out / "report.md").string().c_str(), plan.jobs.size(),
              how.c_str());
  // A report with holes is not a success, whatever it wrote.
  if (failed) cli::Say(std::to_string(failed) + " of the " + std::to_string(plan.jobs.size()) + " races gave no result");
  if (!options.compare.empty()) {
    const fs::path other = fs::path(options.compare) / "report.json";
    std::ifstream in(other);
    const nlohmann::json before = nlohmann::json::parse(in, nullptr, false);
    // A stream that did not open parses to a discarded value as well; either way the report itself
    // has been written by now and just the comparison fails.
    if (!in.is_open() || before.is_discarded() || !before.is_object())
      return cli::Fail("cannot read the report to compare with: " + other.string());
    std::string error;
    if (CompareReports(before, report, options.compare, out, error) < 0) return cli::Fail(error);
  }
  // Also 1 when all files were written but some race gave no result, so that a script notices.
  return failed ? 1 : 0;
}

// `drift report merge`: the shards of one report put together, as if run at once.
int MergeShards(const ReportOptions& asked, const std::vector<std::shared_ptr<const game::LevelSO>>& catalogue,
                engine::Runtime& runtime) {
  // Loads all shard files, checks that they are the complete set of one report, and then fills a
  // fresh plan from them.
  std::vector<nlohmann::json> shards;
  for (const std::string& dir : asked.mergeDirs) {
    std::error_code ec;
    bool found = false;
    // If the folder cannot be opened the iterator starts at its end, so the loop is skipped and ec
    // is looked at after it.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.path().filename().string().rfind("shard-", 0) != 0 || entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      nlohmann::json shard = nlohmann::json::parse(in, nullptr, false);
      if (shard.is_discarded() || !shard.is_object() || !shard.contains("shard") || !shard.contains("races"))
        return cli::Fail(entry.path().string() + " is not a report shard");
      shards.push_back(std::move(shard));
      found = true;
    }
    if (ec) return cli::Fail("cannot read " + dir + ": " + ec.message());
    if (!found) return cli::Fail(dir + " holds no report shard (shard-K-of-N.json)");
  }
  // There is at least one shard here, as each folder without one has already ended the merge. The
  // reference holds because the list no longer grows.
  const nlohmann::json& first = shards.front();
  const int n = first["shard"].value("of", 0);
  std::set<int> seen;
  for (const nlohmann::json& shard : shards) {
    // The first shard is the measure for the rest: each must have been raced with equal options
    // and cut into the same number of shares.
    if (shard["options"] != first["options"] || shard["shard"].value("of", 0) != n)
      return cli::Fail("the shards are of different reports (their races, levels or shard counts differ)");
    // insert tells whether the number is new, which catches the same shard lying in two folders.
    if (!seen.insert(shard["shard"].value("k", 0)).second)
      return cli::Fail("shard " + std::to_string(shard["shard"].value("k", 0)) + " of " + std::to_string(n) + " is there twice");
  }
  // Shards 1, 2 and 4 of 4 leave one missing. Numbers are distinct by now, so their count is
  // enough to compare.
  if (static_cast<int>(seen.size()) != n)
    return cli::Fail(std::to_string(n - static_cast<int>(seen.size())) + " of the " + std::to_string(n) + " shards are missing");

  // Output folder and comparison are those of the merge command; races, level and scene are taken
  // from the shards, as the plan must be the one they were raced from.
  ReportOptions options = asked;
  const nlohmann::json& o = first["options"];
  options.races = o.value("races", options.races);
  options.level = o["level"].is_number() ? std::optional<int>(o["level"].get<int>()) : std::nullopt;
  options.scene = o.value("scene", std::string());
  // No race is run from this plan, so it needs no scratch folder and its file paths go unused.
  Plan plan = PlanRaces(options, catalogue, fs::path());
  int failed = 0;
  std::set<int> filled;
  for (const nlohmann::json& shard : shards)
    for (const nlohmann::json& race : shard["races"]) {
      const int index = race.value("index", -1);
      // The range is tested before the insert, and a second race with the same index is refused by
      // it, so no result can overwrite another.
      if (index < 0 || index >= static_cast<int>(plan.jobs.size()) || !filled.insert(index).second)
        return cli::Fail("a shard holds a race this report does not plan (index " + std::to_string(index) + ")");
      Job& job = plan.jobs[static_cast<size_t>(index)];
      job.result = race.contains("result") ? race["result"] : nlohmann::json();
      job.error = race.value("error", std::string());
      // Counted again here in the way RunRaces does, which makes the merged report return 1 for a
      // race that failed in its shard.
      if (!job.result.is_object()) ++failed;
    }
  // Together with the check above, this makes the filled indexes exactly those of the plan.
  if (filled.size() != plan.jobs.size())
    return cli::Fail(std::to_string(plan.jobs.size() - filled.size()) + " planned races are in no shard");
  return WriteReport(options, plan, failed, "from " + std::to_string(n) + " shards", catalogue, runtime);
}

}  // namespace

int RunBalanceReport(const ReportOptions& options) {
  // Shared by both commands: folders to merge lead to MergeShards, otherwise the races are run
  // here. Returns the exit status.
  if (options.outDir.empty()) return cli::Fail("report needs --out DIR");
  // The catalogue and price lists, read the way the game reads them.
  engine::Runtime runtime;
  content::PrepareGame(runtime);
  const auto catalogue = game::LevelSO::LoadCatalogue();
  // WriteReport reads catalogue[0] without a check of its own.
  if (catalogue.empty()) return cli::Fail("the level catalogue is empty");
  if (!options.mergeDirs.empty()) return MergeShards(options, catalogue, runtime);
  if (options.level && (*options.level < 0 || *options.level >= static_cast<int>(catalogue.size())))
    return cli::Fail("there is no level " + std::to_string(*options.level) + " (the catalogue has " +
                     std::to_string(catalogue.size()) + ")");
  // Without --shard the share is 1 of 1, and index % 1 == 0 takes in the whole plan.
  int shard = 1, shards = 1;
  if (!options.shard.empty() && !ParseShard(options.shard, shard, shards))
    return cli::Fail("--shard " + options.shard + " is not K/N with 1 <= K <= N");

  // Lives until the function returns, since the races write into it; the results are read into the
  // jobs, so nothing of it is needed afterwards.
  const Scratch scratch;
  if (scratch.path.empty()) return cli::Fail("cannot make a scratch folder in " + fs::temp_directory_path().string());
  Plan plan = PlanRaces(options, catalogue, scratch.path);
  // A shard races every N-th race of the plan, so shards of one size share the work evenly.
  std::vector<Job*> mine;
  // Shard 3 of 8 takes the indexes whose remainder is 2: of 36 races those are 2, 10, 18, 26 and
  // 34. Neighbouring seeds thus go to different shards.
  for (Job& job : plan.jobs)
    if (job.index % shards == shard - 1) mine.push_back(&job);
  const int width = JobWidth(options.jobs);
  const int failed = RunRaces(options.driftBinary, mine, width);

  // Decided by the option's text, not the numbers, so --shard 1/1 still writes a shard file for
  // merge.
  if (options.shard.empty())
    return WriteReport(options, plan, failed, "on " + std::to_string(width) + " jobs", catalogue, runtime);
  std::error_code ec;
  fs::create_directories(options.outDir, ec);
  if (ec) return cli::Fail("cannot make " + options.outDir + ": " + ec.message());
  const std::string name = "shard-" + std::to_string(shard) + "-of-" + std::to_string(shards) + ".json";
  const fs::path file = fs::path(options.outDir) / name;
  const std::vector<const Job*> done(mine.begin(), mine.end());
  std::string error;
  // The keys are the ones MergeShards reads back; a change here needs the same change there.
  if (!WriteJson(file, {{"version", 1}, {"options", OptionsJson(options)}, {"shard", {{"k", shard}, {"of", shards}}},
                        {"races", RacesJson(done)}}, error))
    return cli::Fail(error);
  std::printf("Wrote %s: %zu of the report's %zu races\n", file.string().c_str(), mine.size(), plan.jobs.size());
  if (failed) cli::Say(std::to_string(failed) + " of the shard's " + std::to_string(mine.size()) + " races gave no result");
  return failed ? 1 : 0;
}

void AddReportCommand(cli::CommandLine& commands) {
  auto report = std::make_shared<ReportOptions>();
  // The handler holds the shared options, so they outlive this function. It starts the races with
  // the program now running, which Linux names as /proc/self/exe, resolved to a real path.
  commands
      .Command("report", "seeded races of every level summed up for a designer",
               [report] {
                 report->driftBinary = fs::canonical("/proc/self/exe").string();
                 return RunBalanceReport(*report);
               })
      .Number("--races", report->races, 1, 10000, "seeds per level and AI level, and of the own race (default 4)")
      .Number("--jobs", report->jobs, 1, 1024, "races side by side (default and at most: the cores)")
      .Level(report->level, "only the lap races of this catalogue level (--scene adds the own race)")
      .Scene(report->scene,
             std::string("only the race of the game's own cars, ") + game::scenes::kRaceTrack + " (--level adds that level)",
             {game::scenes::kRaceTrack})
      .Output("--out", report->outDir, "folder for report.md, report.json and the plots", "DIR")
      .Word("--shard", report->shard, "race only the K-th of N equal shares and write DIR/shard-K-of-N.json")
      .Word("--compare", report->compare, "set this report beside an earlier one in DIR (compare.md)")
      .Footer("Shards of one report put together: drift report merge DIR... --out OUT");
  // Options of its own, so the two commands do not mix their values. No driftBinary is set, as a
  // merge runs no races.
  auto merge = std::make_shared<ReportOptions>();
  commands
      .Command("report merge", "the shards of one report (drift report --shard K/N) put together",
               [merge] { return RunBalanceReport(*merge); })
      .Inputs("dirs", merge->mergeDirs, "folders holding the shard files", "DIR")
      .Output("--out", merge->outDir, "folder for report.md, report.json and the plots", "DIR", true)
      .Word("--compare", merge->compare, "set this report beside an earlier one in DIR (compare.md)");
}

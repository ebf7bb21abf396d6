#include "balance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "content/career_curve.h"
#include "content/race_runner.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "game/progression/level_so.h"
#include "game/state/progress_keys.h"

extern char** environ;

namespace {

constexpr const char* kDifficulties[] = {"easy", "normal", "hard", "expert"};

struct Job {
  int level = 0;
  std::string levelName;
  std::string difficulty;
  int seed = 0;
  std::string store, output;
  pid_t pid = 0;
  nlohmann::json result;
};

// One `drift race` on its own scratch store, stdout into a file.
pid_t Spawn(const std::string& binary, Job& job) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, job.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  const std::string level = std::to_string(job.level), seed = std::to_string(job.seed);
  std::vector<std::string> args = {binary, "race", "--level", level, "--laps", "1", "--seed", seed,
                                   "--difficulty", job.difficulty, "--json", "--store", job.store};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), &files, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

std::string Fixed(double v, int digits = 1) {
  char s[32];
  std::snprintf(s, sizeof s, "%.*f", digits, v);
  return s;
}

}  // namespace

int RunBalanceReport(const ReportOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path out(options.outDir), scratch = out / "scratch";
  fs::create_directories(scratch, ec);
  if (ec) {
    std::fprintf(stderr, "drift: cannot make %s: %s\n", scratch.string().c_str(), ec.message().c_str());
    return 2;
  }
  // The catalogue and price lists, read the way the game reads them.
  engine::Runtime runtime;
  content::PrepareGame(runtime);
  const auto catalogue = game::LevelSO::LoadCatalogue();
  if (catalogue.empty()) {
    std::fputs("drift: the level catalogue is empty\n", stderr);
    return 2;
  }

  std::vector<Job> jobs;
  if (options.level && (*options.level < 0 || *options.level >= static_cast<int>(catalogue.size()))) {
    std::fprintf(stderr, "drift: there is no level %d (the catalogue has %zu)\n", *options.level, catalogue.size());
    return 2;
  }
  for (size_t l = 0; l < catalogue.size(); ++l)
    for (const char* difficulty : kDifficulties)
      for (int seed = 1; seed <= options.races; ++seed) {
        if (options.level && *options.level != static_cast<int>(l)) continue;
        Job job;
        job.level = static_cast<int>(l);
        job.levelName = catalogue[l]->uniqueLevelName;
        job.difficulty = difficulty;
        job.seed = seed;
        const std::string name = "race_" + std::to_string(jobs.size());
        job.store = (scratch / (name + ".db")).string();
        job.output = (scratch / (name + ".json")).string();
        fs::remove(job.store, ec);
        // A scratch player who owns the level, so any level can be raced.
        engine::Store store(job.store);
        store.SetInt(game::keys::LevelBought(job.levelName), 1);
        store.Flush();
        jobs.push_back(std::move(job));
      }

  const int width = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  size_t next = 0, running = 0;
  int failed = 0;
  while (next < jobs.size() || running > 0) {
    while (running < static_cast<size_t>(width) && next < jobs.size()) {
      jobs[next].pid = Spawn(options.driftBinary, jobs[next]);
      if (jobs[next].pid > 0) ++running;
      else ++failed;
      ++next;
    }
    if (running == 0) continue;
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    if (done <= 0) break;
    --running;
    for (Job& job : jobs)
      if (job.pid == done) {
        std::ifstream in(job.output);
        std::string line, last;
        while (std::getline(in, line))
          if (!line.empty()) last = line;
        job.result = nlohmann::json::parse(last, nullptr, false);
        if (job.result.is_discarded() || !job.result.is_object()) {
          job.result = nullptr;
          ++failed;
        }
      }
  }
  fs::remove_all(scratch, ec);

  // Sums over the races.
  std::map<std::string, std::map<std::string, std::vector<double>>> lapTimes;  // level -> driver -> times
  std::map<std::string, std::map<std::string, int>> wins;                      // level -> AI winner -> races
  std::map<std::string, std::vector<int>> places;                              // difficulty -> player places
  std::map<int, std::vector<double>> xpByPlace, driftXpByPlace;
  std::vector<double> driftPoints, levelZeroXP;
  int counted = 0;
  for (const Job& job : jobs) {
    const auto& r = job.result;
    if (!r.is_object() || !r.value("finished", false)) continue;
    ++counted;
    for (const auto& row : r["rows"]) {
      if (!row["time"].is_null())
        lapTimes[job.levelName][row["driver"].get<std::string>()].push_back(row["time"].get<double>());
      if (row["place"] == 1 && !row["player"].get<bool>()) ++wins[job.levelName][row["driver"].get<std::string>()];
    }
    const int place = r["playerPlace"].get<int>();
    const double xp = r["earnedXP"].get<double>() + r["prize"].get<double>();
    places[job.difficulty].push_back(place);
    xpByPlace[place].push_back(xp);
    driftXpByPlace[place].push_back(r["earnedXP"].get<double>());
    driftPoints.push_back(r["driftPoints"].get<double>());
    if (job.level == 0 && job.difficulty == std::string("normal")) levelZeroXP.push_back(xp);
  }

  std::ostringstream md;
  md << "# Balance report\n\n" << options.races << " seeded one-lap races per level and AI level, "
     << jobs.size() << " races in all, " << counted << " finished by the player-bot";
  if (failed) md << " (" << failed << " gave no result)";
  md << ".\n\n## Lap times (s)\n\n| Level | Driver | Races | Best | Median | Worst |\n|---|---|---|---|---|---|\n";
  for (const auto& [level, drivers] : lapTimes)
    for (const auto& [driver, times] : drivers)
      md << "| " << level << " | " << driver << " | " << times.size() << " | "
         << Fixed(*std::min_element(times.begin(), times.end()), 2) << " | " << Fixed(Median(times), 2) << " | "
         << Fixed(*std::max_element(times.begin(), times.end()), 2) << " |\n";
  md << "\n## AI wins\n\n| Level | Winner | Share of races |\n|---|---|---|\n";
  for (const auto& [level, winners] : wins) {
    int races = 0;
    for (const Job& job : jobs) races += job.levelName == level && job.result.is_object();
    for (const auto& [driver, n] : winners)
      md << "| " << level << " | " << driver << " | " << Fixed(100.0 * n / std::max(1, races)) << " % |\n";
  }
  md << "\n## The player-bot's places by AI level\n\n| AI level | Races | Mean place | Wins |\n|---|---|---|---|\n";
  for (const char* d : kDifficulties) {
    const auto& p = places[d];
    double sum = 0;
    int first = 0;
    for (int x : p) sum += x, first += x == 1;
    md << "| " << d << " | " << p.size() << " | " << Fixed(p.empty() ? 0.0 : sum / p.size(), 2) << " | " << first
       << " |\n";
  }
  md << "\n## XP per race by place\n\n| Place | Races | Mean XP | of it from drifts | of it prize |\n|---|---|---|---|---|\n";
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0.0 : sum / v.size();
  };
  for (const auto& [place, xp] : xpByPlace) {
    const double all = mean(xp), drifts = mean(driftXpByPlace[place]);
    md << "| " << place << " | " << xp.size() << " | " << Fixed(all) << " | " << Fixed(drifts) << " | "
       << Fixed(all - drifts) << " |\n";
  }
  double drift = 0;
  for (double d : driftPoints) drift += d;
  md << "\nDrift points per race: " << Fixed(driftPoints.empty() ? 0.0 : drift / driftPoints.size()) << "\n";

  // The career of a fresh player racing the first level at the normal AI level.
  double xpPerRace = 0;
  for (double x : levelZeroXP) xpPerRace += x;
  xpPerRace = levelZeroXP.empty() ? 0.0 : xpPerRace / levelZeroXP.size();
  std::vector<content::CareerItem> items;
  for (size_t l = 1; l < catalogue.size(); ++l) items.push_back({"level " + catalogue[l]->uniqueLevelName, catalogue[l]->cost});
  auto readJson = [&](const char* file) {
    std::ifstream in(runtime.GetResources().Root() / file);
    return nlohmann::json::parse(in, nullptr, false);
  };
  const auto colors = readJson("paint/colors.json");
  if (colors.is_object() && colors["colors"].is_array())
    for (const auto& c : colors["colors"])
      if (c.value("cost", 0) > 0) items.push_back({"colour " + c.value("name", std::string("?")), c.value("cost", 0)});
  const auto roster = readJson("characters/roster.json");
  if (roster.is_object() && roster["characters"].is_array()) {
    const int price = roster.value("characterPrice", 0);
    for (size_t i = 1; i < roster["characters"].size(); ++i)  // the first character is the one a player starts with
      items.push_back({"character " + roster["characters"][i].value("name", std::string("?")), price});
  }
  const auto curve = content::CareerCurve(items, game::keys::kNewPlayerCash, xpPerRace);
  md << "\n## Career from a fresh store\n\n" << Fixed(xpPerRace) << " XP a race (first level, normal AI), "
     << game::keys::kNewPlayerCash << " XP to start; each item bought in catalogue order.\n\n"
     << "| Item | Cost | Races before it is affordable |\n|---|---|---|\n";
  for (size_t i = 0; i < items.size(); ++i)
    md << "| " << items[i].what << " | " << items[i].cost << " | " << (curve[i] < 0 ? std::string("never") : std::to_string(curve[i]))
       << " |\n";

  std::ofstream file(out / "report.md");
  file << md.str();
  if (!file) {
    std::fprintf(stderr, "drift: cannot write %s\n", (out / "report.md").string().c_str());
    return 2;
  }
  std::printf("Wrote %s: %zu races on %d jobs\n", (out / "report.md").string().c_str(), jobs.size(), width);
  return failed ? 1 : 0;
}

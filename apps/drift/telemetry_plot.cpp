/*
 * Turns a race's telemetry CSV into three PNG charts. The rows are read into one sample list per
 * car; the first chart compares the cars' quickest laps, and the other two follow a single car
 * through the whole file. The target paths are checked before drawing starts, and the first failed
 * save stops the later ones and decides the exit code. Without cairo the command is still
 * registered but only reports that it cannot draw.
 */
#include "telemetry_plot.h"
#include "content/play/race_runner.h"
#include "engine/core/file_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "chart.h"

#ifdef DRIFT_HAS_CAIRO

namespace {

// ReadTelemetry fills this by position, so the order of the fields must match its initialiser.
struct Sample {
  double time, distance, x, z, speed, multiplier;
  int lap;
  bool player;
};

struct Car {
  std::string name;
  bool player = false;
  std::vector<Sample> samples;
};

// The telemetry columns by name, so a reordered file still reads.
bool ReadTelemetry(const std::string& path, std::vector<Car>& cars, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  std::map<std::string, size_t> column;
  if (std::getline(in, line)) {
    std::stringstream header(line);
    size_t i = 0;
    for (std::string name; std::getline(header, name, ',');) column[name] = i++;
  }
  const char* needed[] = {"time", "car", "player", "lap", "distance", "x", "z", "speed_kmh", "multiplier"};
  for (const char* name : needed)
    if (!column.count(name)) {
      error = path + " is not a race telemetry file (no column " + name + ")";
      return false;
    }
  std::map<std::string, size_t> index;
  std::vector<std::string> f;
  long lineNo = 1;
  while (std::getline(in, line)) {
    ++lineNo;
    f.clear();
    std::stringstream fields(line);
    for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
    // Splitting on commas yields no field after a trailing comma, so a row with an empty last
    // column comes out one short. That much is let through, and the resize below adds the empty
    // field: with 9 columns, 8 fields pass and 7 fail.
    if (f.size() < column.size() - 1) {
      error = path + ":" + std::to_string(lineNo) + ": too few fields";
      return false;
    }
    f.resize(column.size());
    // stod and stoi throw both on text that starts with no number and on values out of range, so
    // an empty numeric field ends up here too. Text after a leading number is ignored.
    try {
      Sample s{std::stod(f[column["time"]]), std::stod(f[column["distance"]]), std::stod(f[column["x"]]),
               std::stod(f[column["z"]]), std::stod(f[column["speed_kmh"]]), std::stod(f[column["multiplier"]]),
               std::stoi(f[column["lap"]]), f[column["player"]] == "1"};
      const std::string& name = f[column["car"]];
      // Cars keep the order of their first row, and the player flag is taken from that row. The
      // map holds positions, not pointers, because cars may move its elements as it grows.
      auto [it, added] = index.try_emplace(name, cars.size());
      if (added) cars.push_back({name, s.player, {}});
      cars[it->second].samples.push_back(s);
    } catch (const std::exception&) {
      error = path + ":" + std::to_string(lineNo) + ": not a number";
      return false;
    }
  }
  if (cars.empty()) {
    error = path + " has no rows";
    return false;
  }
  return true;
}

// The samples of the car's quickest whole lap (the first lap timed from the
// start); empty when it completed none.
std::vector<Sample> BestLap(const Car& car, double& lapTime) {
  // Each change of lap number closes the lap that began at `begin`. With laps 1, 1, 2, 2, 3 at
  // times 0, 40, 80, 120, 150, lap 1 takes 80 and lap 2 takes 150 - 80 = 70, so samples 2 and 3
  // are returned. With no closed lap, lapTime stays at the largest double, so callers must test
  // for an empty result first.
  std::vector<Sample> best;
  lapTime = std::numeric_limits<double>::max();
  size_t begin = 0;
  double start = 0.0;
  for (size_t i = 1; i <= car.samples.size(); ++i) {
    if (i < car.samples.size() && car.samples[i].lap == car.samples[begin].lap) continue;
    if (i == car.samples.size()) break;  // the lap in progress when the file ends
    const double t = car.samples[i].time - start;
    // The strict comparison keeps the earlier of two equally quick laps.
    if (t < lapTime) {
      lapTime = t;
      best.assign(car.samples.begin() + static_cast<long>(begin), car.samples.begin() + static_cast<long>(i));
    }
    start = car.samples[i].time;
    begin = i;
  }
  return best;
}

}  // namespace

// Returns 0 only when all three pictures were saved. Bad input, an unusable folder or a refused
// target ends the run before the first chart is built.
int PlotTelemetry(const std::string& csvPath, const std::string& outDir) {
  std::vector<Car> cars;
  std::string error;
  if (!ReadTelemetry(csvPath, cars, error)) return cli::Fail(error);
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) return cli::Fail("cannot make " + outDir + ": " + ec.message());
  const std::filesystem::path dir(outDir);
  // Every picture's place is checked before any is drawn: nothing is left half done.
  for (const char* name : {"speed_by_distance.png", "drift_multiplier.png", "track_speed_map.png"})
    if (!engine::OutputFile::CheckTarget((dir / name).string(), engine::kPngKind, error)) return cli::Fail(error);
  bool written = true;
  // After one failure the remaining saves do nothing, so only the first error is printed.
  auto save = [&](Chart& chart, const char* name) {
    if (!written) return;
    if (!chart.Save(dir / name, error)) {
      cli::Say(error);
      written = false;
    }
  };

  // Speed over the lap, each car's best lap one coloured line.
  {
    Chart chart("Speed over each car's best lap", "distance along the lap (m)", "speed (km/h)");
    struct Line { std::string label; std::vector<double> d, v; };
    // The curves are collected first because the axes must cover every car before the frame is
    // drawn. A car without a whole lap is left out and uses up no colour, and legend and curve
    // share the index i so that their colours agree.
    std::vector<Line> lines;
    for (const Car& car : cars) {
      double lapTime = 0.0;
      auto lap = BestLap(car, lapTime);
      if (lap.empty()) continue;
      char label[96];
      std::snprintf(label, sizeof label, "%s%s %.2f s", car.name.c_str(), car.player ? " (you)" : "", lapTime);
      Line l{label, {}, {}};
      for (const Sample& s : lap) l.d.push_back(s.distance), l.v.push_back(s.speed);
      chart.HoldX(l.d);
      chart.HoldY(l.v);
      lines.push_back(std::move(l));
    }
    chart.HoldY(0.0, 0.0);
    chart.Pad(0.0, 0.06);
    for (size_t i = 0; i < lines.size(); ++i) chart.Legend(lines[i].label, SeriesColour(i));
    if (lines.empty()) chart.Note("no car completed a lap");
    chart.Frame();
    for (size_t i = 0; i < lines.size(); ++i) chart.Line(lines[i].d, lines[i].v, SeriesColour(i));
    save(chart, "speed_by_distance.png");
  }

  // Without a row marked as the player's, the first car in the file stands in. ReadTelemetry has
  // already refused an empty file, and a car is only added together with a sample, so front() and
  // the minimum and maximum below have something to read.
  auto found = std::find_if(cars.begin(), cars.end(), [](const Car& c) { return c.player; });
  const Car& player = found == cars.end() ? cars.front() : *found;
  std::vector<double> t, m, x, z, v;
  for (const Sample& s : player.samples)
    t.push_back(s.time), m.push_back(s.multiplier), x.push_back(s.x), z.push_back(s.z), v.push_back(s.speed);

  // The drift multiplier of the player's car through the race.
  {
    Chart chart("Drift multiplier of " + player.name, "race time (s)", "multiplier");
    chart.HoldX(t);
    chart.HoldY(m);
    chart.HoldY(0.0, 1.0);
    chart.Pad(0.0, 0.08);
    chart.Frame();
    chart.Line(t, m, SeriesColour(2));
    save(chart, "drift_multiplier.png");
  }

  // The track as the player's car drove it, slow blue to fast red; speeds never read
  // below 0 (a car rolling back reads its speed, not a sign).
  {
    for (double& s : v) s = std::fabs(s);
    double v0 = 1e30, v1 = -1e30;
    for (double s : v) v0 = std::min(v0, s), v1 = std::max(v1, s);
    // A car at one constant speed would make the colour scale divide by zero; widening the range
    // by 1 puts each segment at the low end instead.
    if (v1 <= v0) v1 = v0 + 1.0;
    Chart chart("Track by speed, " + player.name, "x (m)", "z (m)");
    // Ten metres clear of the road's outermost point.
    const auto [xLo, xHi] = std::minmax_element(x.begin(), x.end());
    const auto [zLo, zHi] = std::minmax_element(z.begin(), z.end());
    chart.HoldX(*xLo - 10.0, *xHi + 10.0);
    chart.HoldY(*zLo - 10.0, *zHi + 10.0);
    chart.EqualScales();
    chart.ColourBar("speed (km/h)", v0, v1);
    chart.Frame();
    // A segment takes the colour of the sample at its end: 150 km/h in a range of 50 to 250 gives
    // (150 - 50) / 200 = 0.5.
    for (size_t i = 1; i < x.size(); ++i) chart.Segment(x[i - 1], z[i - 1], x[i], z[i], Heat((v[i] - v0) / (v1 - v0)), 3.0);
    save(chart, "track_speed_map.png");
  }
  if (!written) return content::kExitNotWritten;
  std::printf("Wrote speed_by_distance.png, drift_multiplier.png and track_speed_map.png to %s\n", outDir.c_str());
  return 0;
}
#else
// Same signature as the drawing version, so AddPlotCommand needs no condition of its own.
int PlotTelemetry(const std::string&, const std::string&) {
  return cli::Fail("built without cairo (scripts/setup.sh installs it), so no plots");
}
#endif

void AddPlotCommand(cli::CommandLine& commands) {
  // The handler shares ownership of both strings, so they are still there when it runs after this
  // function has returned.
  auto csv = std::make_shared<std::string>(), out = std::make_shared<std::string>();
  commands
      .Command("plot", "pictures of a race's telemetry (drift race --telemetry)",
               [csv, out] { return PlotTelemetry(*csv, *out); }, false)
      .Input("csv", *csv, "the telemetry file", "FILE.csv")
      .Output("--out", *out, "folder for the PNG files", "DIR", true);
}

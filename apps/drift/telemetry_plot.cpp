/*
 * Turns a race telemetry CSV into three PNG pages: speed over each car's best lap, the drift
 * multiplier over time and the track coloured by speed. ReadTelemetry groups the rows by car in
 * file order, BestLap cuts one car's rows where the lap number changes, and PlotTelemetry draws
 * from both. The whole file is read before the first page opens, and each page is closed by plend
 * before the next begins. Failures print a message and return 2.
 */
#include "telemetry_plot.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include "plot_page.h"

#ifdef DRIFT_HAS_PLPLOT
#include <plplot.h>

namespace {

// ReadTelemetry fills this by position, so a change in the order of fields must be made there too.
struct Sample {
  double time, distance, x, z, speed, multiplier;
  int lap;
  bool player;
};

// The player flag comes from the car's first row. Samples stay in file order, which BestLap takes
// to be time order.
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
    // One field may be missing: getline yields nothing for an empty last field, so "a,b," gives
    // two fields for three columns. The resize below adds it back as an empty string.
    if (f.size() < column.size() - 1) {
      error = path + ":" + std::to_string(lineNo) + ": too few fields";
      return false;
    }
    f.resize(column.size());
    // stod and stoi throw on text that is no number, an empty field included, and on values out of
    // range. The column lookups insert nothing, as each name was checked above.
    try {
      Sample s{std::stod(f[column["time"]]), std::stod(f[column["distance"]]), std::stod(f[column["x"]]),
               std::stod(f[column["z"]]), std::stod(f[column["speed_kmh"]]), std::stod(f[column["multiplier"]]),
               std::stoi(f[column["lap"]]), f[column["player"]] == "1"};
      const std::string& name = f[column["car"]];
      // A new name gets the index its car is about to take. Indices stay good when push_back moves
      // the cars, where pointers would not.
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
  // With no whole lap this stays empty and lapTime keeps its huge start value, so callers must
  // test the result before using the time.
  std::vector<Sample> best;
  lapTime = std::numeric_limits<double>::max();
  size_t begin = 0;
  double start = 0.0;
  // begin is the first sample of the current lap, and a lap ends at the first sample of the next.
  // Laps 1, 1, 2, 2, 3 at times 0, 40, 81, 120, 159 give 81 and then 159 - 81 = 78, so the two
  // samples of lap 2 are returned; lap 3 is still open and doesn't count.
  for (size_t i = 1; i <= car.samples.size(); ++i) {
    if (i < car.samples.size() && car.samples[i].lap == car.samples[begin].lap) continue;
    if (i == car.samples.size()) break;  // the lap in progress when the file ends
    const double t = car.samples[i].time - start;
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

int PlotTelemetry(const std::string& csvPath, const std::string& outDir) {
  std::vector<Car> cars;
  std::string error;
  if (!ReadTelemetry(csvPath, cars, error)) {
    std::fprintf(stderr, "drift: %s\n", error.c_str());
    return 2;
  }
  std::error_code ec;
  // A directory that is already there is no error.
  std::filesystem::create_directories(outDir, ec);
  if (ec) {
    std::fprintf(stderr, "drift: cannot make %s: %s\n", outDir.c_str(), ec.message().c_str());
    return 2;
  }
  const std::filesystem::path dir(outDir);

  // Speed over the lap, each car's best lap one coloured line.
  {
    struct Line { std::string label; std::vector<double> d, v; };
    std::vector<Line> lines;
    // y0 starts at 0 so the speed axis does too, while x0 follows the data. All cars widen the
    // same range and so share one scale.
    double x0 = 1e30, x1 = -1e30, y0 = 0.0, y1 = -1e30;
    for (const Car& car : cars) {
      double lapTime = 0.0;
      auto lap = BestLap(car, lapTime);
      if (lap.empty()) continue;
      char label[96];
      std::snprintf(label, sizeof label, "%s %.2f s", car.name.c_str(), lapTime);
      Line l{label, {}, {}};
      for (const Sample& s : lap) l.d.push_back(s.distance), l.v.push_back(s.speed);
      Extent(l.d, x0, x1);
      Extent(l.v, y0, y1);
      lines.push_back(std::move(l));
    }
    BeginPlot(dir / "speed_by_distance.png");
    // The page is written even without a lap, with the reason as its title.
    if (lines.empty()) {
      plenv(0, 1, 0, 1, 0, 0);
      pllab("distance along the lap (m)", "speed (km/h)", "no car completed a lap");
    } else {
      plenv(x0, x1, y0, y1 * 1.08, 0, 0);
      pllab("distance along the lap (m)", "speed (km/h)", "Speed over each car's best lap");
      for (size_t i = 0; i < lines.size(); ++i) {
        plcol0(SeriesColour(i));
        plline(static_cast<int>(lines[i].d.size()), lines[i].d.data(), lines[i].v.data());
        plmtex("t", -1.5 - 1.3 * static_cast<double>(i), 0.02, 0.0, lines[i].label.c_str());
      }
      plcol0(15);
    }
    plend();
  }

  // Without a flagged player the first car in the file stands in; there is one, as ReadTelemetry
  // fails on a file without rows.
  auto found = std::find_if(cars.begin(), cars.end(), [](const Car& c) { return c.player; });
  const Car& player = found == cars.end() ? cars.front() : *found;
  std::vector<double> t, m, x, z, v;
  for (const Sample& s : player.samples)
    t.push_back(s.time), m.push_back(s.multiplier), x.push_back(s.x), z.push_back(s.z), v.push_back(s.speed);

  // The drift multiplier of the player's car through the race.
  {
    double t0 = 1e30, t1 = -1e30, m0 = 0.0, m1 = -1e30;
    Extent(t, t0, t1);
    Extent(m, m0, m1);
    BeginPlot(dir / "drift_multiplier.png");
    plenv(t0, t1, 0.0, m1 + 1.0, 0, 0);
    pllab("race time (s)", "multiplier", ("Drift multiplier of " + player.name).c_str());
    plcol0(2);
    plline(static_cast<int>(t.size()), t.data(), m.data());
    plend();
  }

  // The track as the player's car drove it, slow blue to fast red.
  {
    double x0 = 1e30, x1 = -1e30, z0 = 1e30, z1 = -1e30, v0 = 1e30, v1 = -1e30;
    Extent(x, x0, x1);
    Extent(z, z0, z1);
    Extent(v, v0, v1);
    BeginPlot(dir / "track_speed_map.png");
    plenv(x0 - 10, x1 + 10, z0 - 10, z1 + 10, 1, 0);  // equal scales: the track's real shape
    char title[128];
    std::snprintf(title, sizeof title, "Track by speed, %s: blue %.0f km/h, green, red %.0f km/h", player.name.c_str(), v0, v1);
    pllab("x (m)", "z (m)", title);
    // Bright all the way: blue, green, red.
    PLFLT at[] = {0.0, 0.5, 1.0}, r[] = {0.1, 0.1, 0.9}, g[] = {0.3, 0.75, 0.1}, b[] = {0.95, 0.2, 0.1};
    plscmap1l(1, 3, at, r, g, b, nullptr);
    plwidth(3.0);
    for (size_t i = 1; i < x.size(); ++i) {
      // Extent leaves v1 above v0, so a constant speed divides by 1 and not by 0. Between 40 and
      // 200 km/h, 120 gives 0.5, the green middle.
      plcol1((v[i] - v0) / (v1 - v0));
      // Two neighbouring points are read straight from the vectors; one call per segment lets the
      // colour change along the track.
      plline(2, &x[i - 1], &z[i - 1]);
    }
    plend();
  }
  std::printf("Wrote speed_by_distance.png, drift_multiplier.png and track_speed_map.png to %s\n", outDir.c_str());
  return 0;
}
#else
int PlotTelemetry(const std::string&, const std::string&) {
  std::fputs("drift: built without PLplot (scripts/setup.sh installs it), so no plots\n", stderr);
  return 2;
}
#endif

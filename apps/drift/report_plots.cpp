/*
 * Draws the report's charts through Chart when built with Cairo; without it the same functions are
 * stubs that return false, so callers need no condition of their own. The charts share one order
 * of calls: the values are given to the axes, then padding, then Frame, then the marks, then Save.
 * False means that no picture was saved, and of the reasons for it just a failed save is printed.
 */
#include "report_plots.h"

#include "command_line.h"

#ifdef DRIFT_HAS_CAIRO
#include <algorithm>
#include <cstdio>

#include "chart.h"

namespace {

// Quantile q of sorted values, between neighbours.
double Quantile(const std::vector<double>& sorted, double q) {
  // The position among the sorted values: for 10, 20, 30, 40 and q = 0.25 it is 0.75, which gives
  // 10 + 10 x 0.75 = 17.5. `sorted` must not be empty, as size() - 1 would wrap around.
  const double at = q * static_cast<double>(sorted.size() - 1);
  const size_t i = static_cast<size_t>(at);
  // No right-hand neighbour: q = 1, or a single value.
  if (i + 1 >= sorted.size()) return sorted.back();
  return sorted[i] + (sorted[i + 1] - sorted[i]) * (at - static_cast<double>(i));
}

bool Save(Chart& chart, const std::filesystem::path& file) {
  std::string error;
  if (chart.Save(file, error)) return true;
  cli::Say(error);
  return false;
}

}  // namespace

bool PlotSpread(const std::filesystem::path& file, const std::string& title, const std::string& yLabel,
                const std::vector<PlotSeries>& series) {
  if (series.empty()) return false;
  Chart chart(title, "", yLabel);
  std::vector<std::string> labels;
  for (const PlotSeries& s : series) {
    chart.HoldY(s.values);
    labels.push_back(s.label);
  }
  chart.Categories(labels);
  chart.Pad(0.0, 0.08);
  chart.Frame();
  for (size_t i = 0; i < series.size(); ++i) {
    std::vector<double> v = series[i].values;
    // An empty series draws nothing but keeps its place, because x comes from the index; the
    // others stay above their labels.
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    const double x = static_cast<double>(i) + 1.0;
    const Rgb colour = SeriesColour(i);
    // The thin line runs from lowest to highest, the box holds the middle half, and the thick bar
    // is the median.
    chart.Segment(x, v.front(), x, v.back(), colour, 1.5);
    chart.Box(x - 0.25, x + 0.25, Quantile(v, 0.25), Quantile(v, 0.75), colour, false);
    const double median = Quantile(v, 0.5);
    chart.Segment(x - 0.25, median, x + 0.25, median, colour, 4.0);
    for (double value : v) chart.Dot(x, value, colour, 2.5);
  }
  return Save(chart, file);
}

bool PlotShares(const std::filesystem::path& file, const std::string& title, const std::string& xLabel,
                const std::vector<std::string>& categories, const std::vector<PlotSeries>& series) {
  if (categories.empty() || series.empty()) return false;
  Chart chart(title, xLabel, "share of races won (%)");
  chart.Categories(categories);
  // Bars rise from 0, so 0 has to be on the axis; the 10 leaves it some height when every share is
  // 0.
  chart.HoldY(0.0, 10.0);
  for (const PlotSeries& s : series) chart.HoldY(s.values);
  chart.Pad(0.0, 0.08);
  if (series.size() > 1)
    for (size_t j = 0; j < series.size(); ++j) chart.Legend(series[j].label, SeriesColour(j));
  chart.Frame();
  const double width = 0.8 / static_cast<double>(series.size());
  for (size_t j = 0; j < series.size(); ++j)
    for (size_t i = 0; i < categories.size() && i < series[j].values.size(); ++i) {
      // A category's bars share 0.8 of its slot, centred on i + 1. With two series the width is
      // 0.4, and the first category's bars stand at 0.8 and 1.2.
      const double x = static_cast<double>(i) + 1.0 + (static_cast<double>(j) - (series.size() - 1) / 2.0) * width;
      if (series[j].values[i] > 0.0)
        chart.Box(x - width / 2, x + width / 2, 0.0, series[j].values[i], SeriesColour(j), true);
    }
  return Save(chart, file);
}

bool PlotCareer(const std::filesystem::path& file, int startCash, const std::vector<content::CareerItem>& items,
                const std::vector<content::CareerStep>& steps) {
  // XP in thousands: plain numbers on the axis.
  std::vector<double> races = {0.0}, earned = {startCash / 1000.0};
  for (const content::CareerStep& s : steps) {
    // A negative race count ends the curve; that step and those after it are not drawn.
    if (s.races < 0) break;
    races.push_back(s.races);
    earned.push_back(s.earned / 1000.0);
  }
  // The starting cash alone makes no curve.
  if (races.size() < 2) return false;
  Chart chart("Career of a fresh player", "races played", "XP (thousands)");
  chart.HoldX(races);
  chart.HoldY(earned);
  chart.HoldY(0.0, 0.0);
  chart.Pad(0.04, 0.08);
  // Levels, colours, characters.
  const char* kinds[] = {"level ", "colour ", "character "};
  chart.Legend("XP earned", {0, 0, 0});
  for (size_t kind = 0; kind < 3; ++kind) chart.Legend(std::string(kinds[kind]) + "bought (XP spent)", SeriesColour(kind));
  chart.Frame();
  chart.Line(races, earned, {0, 0, 0}, 2.5);
  const double last = races.back();
  // races[0] is the start, so step i lies at races[i + 1]. items[i] is read beside steps[i], so
  // `items` needs an entry for each step drawn.
  for (size_t i = 0; i + 1 < races.size(); ++i) {
    // rfind at position 0 tests for a prefix. The search stops at 2, so whatever is neither a
    // level nor a colour counts as a character.
    size_t kind = 0;
    while (kind < 2 && items[i].what.rfind(kinds[kind], 0) != 0) ++kind;
    const double x = races[i + 1], y = static_cast<double>(steps[i].spent) / 1000.0;
    if (kind == 1) chart.Ring(x, y, SeriesColour(kind));
    else chart.Dot(x, y, SeriesColour(kind), 5.0);
    // Names away from the frame's nearer side; colours are too many to name.
    if (kind != 1) chart.Label(x, y, items[i].what, SeriesColour(kind), x > last / 2.0);
  }
  return Save(chart, file);
}

#else
bool PlotSpread(const std::filesystem::path&, const std::string&, const std::string&, const std::vector<PlotSeries>&) {
  return false;
}
bool PlotShares(const std::filesystem::path&, const std::string&, const std::string&, const std::vector<std::string>&,
                const std::vector<PlotSeries>&) {
  return false;
}
bool PlotCareer(const std::filesystem::path&, int, const std::vector<content::CareerItem>&,
                const std::vector<content::CareerStep>&) {
  return false;
}
#endif

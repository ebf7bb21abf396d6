/*
 * Draws three kinds of chart as PNG pages with PLplot, or only returns false when built without
 * it. Each function measures its data before BeginPlot, so a refusal for lack of data leaves no
 * page open, then sets the axes, draws series by series and closes with plend. Pen colour and
 * width are PLplot's own state and hold until changed, so each series sets its own. Category i is
 * centred at x = i + 1, which CategoryFrame and its callers must agree on.
 */
#include "report_plots.h"

#include "plot_page.h"

#ifdef DRIFT_HAS_PLPLOT
#include <algorithm>
#include <cmath>

#include <plplot.h>

namespace {

// Quantile q of sorted values, between neighbours.
double Quantile(const std::vector<double>& sorted, double q) {
  // Needs at least one value, as size() - 1 would wrap on none. For 10, 20, 30, 40 and q = 0.25,
  // at is 0.75, so the result is 10 + 10 * 0.75 = 17.5.
  const double at = q * static_cast<double>(sorted.size() - 1);
  const size_t i = static_cast<size_t>(at);
  // The last value has no upper neighbour: q = 1, or a single value.
  if (i + 1 >= sorted.size()) return sorted.back();
  return sorted[i] + (sorted[i + 1] - sorted[i]) * (at - static_cast<double>(i));
}

void Rectangle(double x0, double x1, double y0, double y1, bool filled) {
  // The fifth point repeats the first to close the outline; the fill takes only the four corners.
  double x[] = {x0, x1, x1, x0, x0}, y[] = {y0, y0, y1, y1, y0};
  if (filled) plfill(4, x, y);
  else plline(5, x, y);
}

// A frame over x 0.5..n+0.5 with the categories written under their places.
void CategoryFrame(const std::vector<std::string>& labels, double y0, double y1, const std::string& title,
                   const std::string& xLabel, const std::string& yLabel) {
  const double n = static_cast<double>(labels.size());
  pladv(0);
  plvpor(0.10, 0.97, 0.14, 0.92);
  plwind(0.5, n + 0.5, y0, y1);
  plbox("bc", 0.0, 0, "bcnstgv", 0.0, 0);
  // plmtex wants a fraction of the axis, not x: with four labels the first goes to 0.5 / 4 =
  // 0.125, which is x = 1. Every second label sits lower, so long neighbours don't run into each
  // other.
  for (size_t i = 0; i < labels.size(); ++i)
    plmtex("b", i % 2 ? 2.8 : 1.3, (static_cast<double>(i) + 0.5) / n, 0.5, labels[i].c_str());
  pllab("", yLabel.c_str(), title.c_str());
  plmtex("b", 4.6, 0.5, 0.5, xLabel.c_str());
}

}  // namespace

bool PlotSpread(const std::filesystem::path& file, const std::string& title, const std::string& yLabel,
                const std::vector<PlotSeries>& series) {
  // Starting inside out lets the first value set both ends; the range then carries over from
  // series to series, giving them one scale.
  double lo = 1e30, hi = -1e30;
  std::vector<std::string> labels;
  for (const PlotSeries& s : series) {
    Extent(s.values, lo, hi);
    labels.push_back(s.label);
  }
  if (series.empty()) return false;
  const double pad = 0.08 * (hi - lo);
  BeginPlot(file);
  CategoryFrame(labels, lo - pad, hi + pad, title, "", yLabel);
  for (size_t i = 0; i < series.size(); ++i) {
    // A copy, since sorting must not reorder the caller's values. An empty series is skipped
    // because front() and Quantile need a value, but it keeps its label and place.
    std::vector<double> v = series[i].values;
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    const double x = static_cast<double>(i) + 1.0;
    plcol0(SeriesColour(i));
    double wx[] = {x, x}, wy[] = {v.front(), v.back()};
    plwidth(1.5);
    plline(2, wx, wy);
    Rectangle(x - 0.25, x + 0.25, Quantile(v, 0.25), Quantile(v, 0.75), false);
    plwidth(4.0);
    const double median = Quantile(v, 0.5);
    double mx[] = {x - 0.25, x + 0.25}, my[] = {median, median};
    plline(2, mx, my);
    plwidth(1.0);
    std::vector<double> xs(v.size(), x);
    plpoin(static_cast<int>(v.size()), xs.data(), v.data(), 17);
  }
  plcol0(15);
  plend();
  return true;
}

bool PlotShares(const std::filesystem::path& file, const std::string& title, const std::string& xLabel,
                const std::vector<std::string>& categories, const std::vector<PlotSeries>& series) {
  if (categories.empty() || series.empty()) return false;
  // Starting at 10 keeps a usable scale when all shares are tiny or zero.
  double top = 10.0;
  for (const PlotSeries& s : series)
    for (double v : s.values) top = std::max(top, v);
  BeginPlot(file);
  // Headroom for the legend, which grows downwards inside the frame by a row per series: a top of
  // 50 with three series gives 56 + 8 = 64.
  CategoryFrame(categories, 0.0, top * 1.12 + 8.0 * static_cast<double>(series.size()) / 3.0, title, xLabel,
                "share of races won (%)");
  const double width = 0.8 / static_cast<double>(series.size());
  for (size_t j = 0; j < series.size(); ++j) {
    plcol0(SeriesColour(j));
    for (size_t i = 0; i < categories.size() && i < series[j].values.size(); ++i) {
      // The group is centred on its category and fills 0.8 of the space: two series are 0.4 wide
      // each, at 0.8 and 1.2 for the first category.
      const double x = static_cast<double>(i) + 1.0 + (static_cast<double>(j) - (series.size() - 1) / 2.0) * width;
      if (series[j].values[i] > 0.0) Rectangle(x - width / 2, x + width / 2, 0.0, series[j].values[i], true);
    }
    plmtex("t", -1.5 - 1.3 * static_cast<double>(j), 0.98, 1.0, series[j].label.c_str());
  }
  plcol0(15);
  plend();
  return true;
}

bool PlotCareer(const std::filesystem::path& file, int startCash, const std::vector<content::CareerItem>& items,
                const std::vector<content::CareerStep>& steps) {
  // XP in thousands: plain numbers on the axis.
  std::vector<double> races = {0.0}, earned = {startCash / 1000.0};
  for (const content::CareerStep& s : steps) {
    // A negative race count ends the curve, and the steps after it are left out too.
    if (s.races < 0) break;
    races.push_back(s.races);
    earned.push_back(s.earned / 1000.0);
  }
  // The starting point alone makes no line.
  if (races.size() < 2) return false;
  double x0 = 0.0, x1 = -1e30, y0 = 0.0, y1 = -1e30;
  Extent(races, x0, x1);
  Extent(earned, y0, y1);
  BeginPlot(file);
  plenv(0.0, x1 * 1.05 + 1.0, 0.0, y1 * 1.1, 0, 0);
  pllab("races played", "XP (thousands)", "Career of a fresh player: XP had (line) and XP spent at each purchase (marks)");
  plwidth(2.5);
  plline(static_cast<int>(races.size()), races.data(), earned.data());
  plwidth(1.0);
  // Levels in red, colours in blue, characters in green.
  const char* kinds[] = {"level ", "colour ", "character "};
  // Point 0 is the start, so step i is point i + 1. The items must run parallel to the steps, with
  // at least as many as are drawn.
  for (size_t i = 0; i + 1 < races.size(); ++i) {
    // rfind from position 0 is a prefix test. What matches neither of the first two prefixes
    // counts as a character.
    size_t kind = 0;
    while (kind < 2 && items[i].what.rfind(kinds[kind], 0) != 0) ++kind;
    plcol0(SeriesColour(kind));
    double x = races[i + 1], y = static_cast<double>(steps[i].spent) / 1000.0;
    plpoin(1, &x, &y, kind == 1 ? 9 : 17);
    // Names away from the frame's nearer side.
    const bool right = x > x1 / 2.0;
    if (kind != 1) plptex(x + (right ? -0.3 : 0.3), y, 1.0, 0.0, right ? 1.0 : 0.0, items[i].what.c_str());
  }
  for (size_t kind = 0; kind < 3; ++kind) {
    plcol0(SeriesColour(kind));
    const std::string label = std::string(kinds[kind]) + "bought";
    plmtex("t", -1.5 - 1.3 * static_cast<double>(kind), 0.03, 0.0, label.c_str());
  }
  plcol0(15);
  plend();
  return true;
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

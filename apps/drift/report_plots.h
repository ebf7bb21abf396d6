#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "content/play/career_curve.h"

// The pictures of `drift report`. Each returns false when nothing was drawn
// (built without cairo, or no data).

struct PlotSeries {
  std::string label;
  std::vector<double> values;
};

// One box per series: whiskers from the least to the greatest value, the box
// over the middle half, a bar at the median, every value a dot.
bool PlotSpread(const std::filesystem::path& file, const std::string& title, const std::string& yLabel,
                const std::vector<PlotSeries>& series);

// Bars side by side: for each category (along x) one bar per series, values in %.
bool PlotShares(const std::filesystem::path& file, const std::string& title, const std::string& xLabel,
                const std::vector<std::string>& categories, const std::vector<PlotSeries>& series);

// XP had against races played, each purchase marked at the races it waits for
// and the XP spent by then; levels and characters are named.
bool PlotCareer(const std::filesystem::path& file, int startCash, const std::vector<content::CareerItem>& items,
                const std::vector<content::CareerStep>& steps);

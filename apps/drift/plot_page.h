#pragma once
#include <filesystem>
#include <vector>

// The page every plot of `drift plot` and `drift report` is drawn on, with PLplot
// when it was there at build time.
#ifdef DRIFT_HAS_PLPLOT
inline constexpr bool kPlotsBuilt = true;
#else
inline constexpr bool kPlotsBuilt = false;
#endif

#ifdef DRIFT_HAS_PLPLOT
// Opens a 1200 x 800 PNG page: white, a black frame (colour 15), the series in
// colours 1..8. plend() closes it.
void BeginPlot(const std::filesystem::path& file);
// The colour of series i, cycling through 1..8.
int SeriesColour(size_t i);
// Widens lo..hi to hold v; never empty.
void Extent(const std::vector<double>& v, double& lo, double& hi);
#endif

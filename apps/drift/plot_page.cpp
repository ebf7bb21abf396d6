#include "plot_page.h"

#ifdef DRIFT_HAS_PLPLOT
#include <algorithm>

#include <plplot.h>

void BeginPlot(const std::filesystem::path& file) {
  plsetopt("quiet", "");  // no "The file already exists" style chatter on stdout
  plsdev("pngcairo");
  plsfnam(file.string().c_str());
  plsetopt("geometry", "1200x800");
  // Dark lines on a white page: the frame in 15, the series in 1..8.
  static const int kPalette[][3] = {{255, 255, 255}, {214, 39, 40}, {31, 119, 180}, {44, 160, 44}, {148, 103, 189},
                                    {255, 127, 14}, {140, 86, 75}, {227, 119, 194}, {23, 190, 207}};
  for (int i = 0; i < 9; ++i) plscol0(i, kPalette[i][0], kPalette[i][1], kPalette[i][2]);
  plscol0(15, 0, 0, 0);
  plinit();
  plcol0(15);
}

int SeriesColour(size_t i) { return 1 + static_cast<int>(i % 8); }

void Extent(const std::vector<double>& v, double& lo, double& hi) {
  for (double x : v) lo = std::min(lo, x), hi = std::max(hi, x);
  if (hi <= lo) hi = lo + 1.0;
}
#endif

/*
 * Keeps a running total of costs and turns each shortfall into whole races.
 */
#include "content/career_curve.h"

#include <cmath>

namespace content {

std::vector<int> CareerCurve(const std::vector<CareerItem>& items, int startCash, double xpPerRace) {
  std::vector<int> races;
  long long spent = 0;
  for (const CareerItem& item : items) {
    spent += item.cost;
    const double missing = static_cast<double>(spent - startCash);
    // With 5000 at the start, 600 a race and items of 4000 and 3000: 0, then ceil(2000 / 600) = 4.
    races.push_back(missing <= 0 ? 0 : xpPerRace <= 0 ? -1 : static_cast<int>(std::ceil(missing / xpPerRace)));
  }
  return races;
}

}  // namespace content

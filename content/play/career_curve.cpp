/*
 * Plays out a purchase list in order, racing just enough before each item, with balance, earning
 * rate and race count carried from one item to the next.
 */
#include "content/play/career_curve.h"

#include <algorithm>
#include <cmath>

namespace content {

std::vector<CareerStep> CareerCurve(const std::vector<CareerItem>& items, int startCash, double xpPerRace) {
  std::vector<CareerStep> steps;
  double balance = startCash, earned = startCash, rate = xpPerRace;
  long long spent = 0;
  int races = 0;
  bool stuck = false;
  for (const CareerItem& item : items) {
    spent += item.cost;
    const double missing = item.cost - balance;
    if (!stuck && missing > 0) {
      if (rate <= 0) {
        stuck = true;
      } else {
        // Whole races, rounded up: 250 missing at 100 a race takes 3, and the extra 50 stays in
        // the balance.
        const int more = static_cast<int>(std::ceil(missing / rate));
        races += more;
        balance += more * rate;
        earned += more * rate;
      }
    }
    if (stuck) {
      steps.push_back({-1, earned, spent});
      continue;
    }
    balance -= item.cost;
    if (item.xpPerRace) rate = std::max(rate, *item.xpPerRace);
    steps.push_back({races, earned, spent});
  }
  return steps;
}

}  // namespace content

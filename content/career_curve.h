#pragma once
#include <string>
#include <vector>

namespace content {

struct CareerItem {
  std::string what;
  int cost = 0;
};

// Races needed before each item in turn is affordable, every earlier one bought
// on the way: from `startCash`, earning `xpPerRace` a race; -1 = never.
std::vector<int> CareerCurve(const std::vector<CareerItem>& items, int startCash, double xpPerRace);

}  // namespace content

#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace content {

struct CareerItem {
  CareerItem(std::string what_, int cost_, std::optional<double> xpPerRace_ = std::nullopt)
      : what(std::move(what_)), cost(cost_), xpPerRace(xpPerRace_) {}
  std::string what;
  int cost = 0;
  std::optional<double> xpPerRace;  // a level: what one race on it earns, once bought
};

struct CareerStep {
  int races = 0;          // races before the item is affordable, every earlier one bought; -1 = never
  double earned = 0.0;    // XP had by then: the starting cash and every race's XP
  long long spent = 0;    // XP paid for this item and every one before it
};

// A fresh player's career: from `startCash`, buying `items` in turn, each race
// earning `xpPerRace` until a bought level pays more (the player then races
// the best-paying level owned).
std::vector<CareerStep> CareerCurve(const std::vector<CareerItem>& items, int startCash, double xpPerRace);

}  // namespace content

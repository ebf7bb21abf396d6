/*
 * Reduces two parsed reports to lists of per-race values, keyed by race kind and figure name, and
 * tests the difference of each pair of means against its spread. FiguresOf does the extraction for
 * both sides; CompareReports joins them and adds each row to the Markdown text and the JSON array
 * in the same pass, so the two outputs agree. Both are built in memory and written at the end, so
 * a malformed report ends the call before any file is touched.
 */
#include "report_compare.h"
#include "engine/core/file_io.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "report_figures.h"

namespace {

// A race kind's figures: each a list of one value per finished race.
using Figures = std::map<std::string, std::vector<double>>;
// The order of the rows within a race. These strings are also the keys FiguresOf fills, so a name
// changed in one place alone loses its row.
constexpr const char* kFigureOrder[] = {"player place", "player wins (%)", "XP per race", "drift points",
                                        "player lap time (s)"};

// Sample variance, dividing by n - 1: the values 1, 2, 3 give 2 / 2 = 1. A single value shows no
// spread and counts as 0.
double Variance(const std::vector<double>& v) {
  if (v.size() < 2) return 0.0;
  const double m = Mean(v);
  double sum = 0.0;
  for (double x : v) sum += (x - m) * (x - m);
  return sum / static_cast<double>(v.size() - 1);
}

// Points into `list`, which must outlive the result; null when no entry is marked as the player.
const nlohmann::json* PlayerOf(const nlohmann::json& list) {
  for (const auto& car : list)
    if (car.value("player", false)) return &car;
  return nullptr;
}

// Race kind -> figure -> values, from a report's "races".
std::map<std::string, Figures> FiguresOf(const nlohmann::json& report) {
  std::map<std::string, Figures> byRace;
  for (const auto& race : report.at("races")) {
    const nlohmann::json& r = race.at("result");
    if (!r.is_object() || !r.value("finished", false)) continue;
    Figures& f = byRace[race.at("race").get<std::string>()];
    const bool own = race.at("ownRace").get<bool>();
    const nlohmann::json* player = PlayerOf(own ? r.at("cars") : r.at("rows"));
    const double place = own ? (player ? player->at("place").get<double>() : 0.0) : r.at("playerPlace").get<double>();
    f["player place"].push_back(place);
    // Stored as 100 or 0 so that the mean is a percentage: two wins in five races give 40.
    f["player wins (%)"].push_back(place == 1.0 ? 100.0 : 0.0);
    f["XP per race"].push_back(r.value("earnedXP", 0.0) + r.value("prize", 0.0));
    if (!own) f["drift points"].push_back(r.value("driftPoints", 0.0));
    // One value per race, the mean of its laps, so a race of many laps weighs no more than a short
    // one. Laps that are not numbers are left out.
    if (player && player->contains("lapTimes") && !player->at("lapTimes").empty()) {
      std::vector<double> laps;
      for (const auto& t : player->at("lapTimes"))
        if (t.is_number()) laps.push_back(t.get<double>());
      if (!laps.empty()) f["player lap time (s)"].push_back(Mean(laps));
    }
  }
  return byRace;
}

}  // namespace

int CompareReports(const nlohmann::json& before, const nlohmann::json& after, const std::string& beforeName,
                   const std::filesystem::path& out, std::string& error) {
  std::map<std::string, Figures> a, b;
  // at() and get() throw on a missing key or a wrong type; the catch turns either into an error
  // message.
  try {
    a = FiguresOf(before);
    b = FiguresOf(after);
  } catch (const nlohmann::json::exception& e) {
    error = std::string("a report.json to compare is not one this drift wrote: ") + e.what();
    return -1;
  }
  std::ostringstream md;
  nlohmann::json rows = nlohmann::json::array();
  md << "# Compared with " << beforeName << "\n\n"
     << "Means over each report's finished races. A change counts as moved when it is more than twice the standard "
        "error of the difference (the seed-to-seed spread of both reports); a figure with no spread at all (the same "
        "in every race) moves with any change.\n\n"
     << "| Race | Figure | Races before | Races after | Before | After | Change | 2 x spread | Moved |\n"
     << "|---|---|---|---|---|---|---|---|---|\n";
  int moved = 0, figures = 0;
  for (const auto& [race, now] : b) {
    const auto found = std::as_const(a).find(race);
    // A race kind found in just one of the reports has nothing to be compared with and gets no
    // row.
    if (found == a.end()) continue;
    for (const char* name : kFigureOrder) {
      const auto x = found->second.find(name);
      const auto y = now.find(name);
      if (x == found->second.end() || y == now.end() || x->second.empty() || y->second.empty()) continue;
      const double m0 = Mean(x->second), m1 = Mean(y->second);
      // With a variance of 4 over 8 races on both sides this is 2 x sqrt(0.5 + 0.5) = 2, so a
      // change of 1.5 stays within the spread and one of 2.5 has moved.
      const double spread = 2.0 * std::sqrt(Variance(x->second) / x->second.size() + Variance(y->second) / y->second.size());
      const double change = m1 - m0;
      // Without any spread, the 1e-9 keeps floating-point rounding from counting as a change.
      const bool beyond = spread > 0.0 ? std::fabs(change) > spread : std::fabs(change) > 1e-9;
      ++figures;
      moved += beyond;
      md << "| " << race << " | " << name << " | " << x->second.size() << " | " << y->second.size() << " | "
         << Fixed(m0, 2) << " | " << Fixed(m1, 2) << " | " << (change >= 0 ? "+" : "") << Fixed(change, 2) << " | "
         << Fixed(spread, 2) << " | " << (beyond ? "yes" : "no") << " |\n";
      rows.push_back({{"race", race}, {"figure", name}, {"racesBefore", x->second.size()},
                      {"racesAfter", y->second.size()}, {"before", m0}, {"after", m1}, {"change", change},
                      {"spread", spread}, {"moved", beyond}});
    }
  }
  md << "\n" << moved << " of " << figures << " figures moved more than the spread.\n";
  static constexpr engine::OutputKind kMd{"a report comparison", "# Compared with "};
  // The second string is how the written text begins. The JSON library sorts object keys, which
  // puts "against" first, and dump(1) indents by one space; a new key that sorts earlier or
  // another indent has to be matched here.
  static constexpr engine::OutputKind kJson{"a report comparison's JSON", "{\n \"against\""};
  const std::string json = nlohmann::json{{"against", beforeName}, {"figures", rows}, {"moved", moved}}.dump(1) + "\n";
  if (!engine::OutputFile::WriteWhole((out / "compare.md").string(), kMd, md.str(), error) ||
      !engine::OutputFile::WriteWhole((out / "compare.json").string(), kJson, json, error))
    return -1;
  std::printf("Compared with %s: %d of %d figures moved more than the seed-to-seed spread (%s)\n", beforeName.c_str(),
              moved, figures, (out / "compare.md").string().c_str());
  return moved;
}

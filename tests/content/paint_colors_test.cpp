// The paint shop's colour list: a colour's id is its place in the file, whatever else
// the file holds, so a player's bought and equipped colours stay the ones they chose.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "content/scenes/paint_colors.h"
#include "engine/scene/runtime.h"
#include "runtime_fixture.h"

namespace {

std::string Entry(int i) {
  return R"({"name": "C)" + std::to_string(i) + R"(", "color": [0.5, 0.5, 0.5], "cost": )" + std::to_string(100 * i) + "}";
}
// A list of `n` good colours C0.., with entry `bad` (if any) replaced by `badText`.
std::string List(int n, int bad = -1, const std::string& badText = "") {
  std::string text = R"({"colors": [)";
  for (int i = 0; i < n; ++i) text += (i ? "," : "") + (i == bad ? badText : Entry(i));
  return text + "]}";
}

struct ListCase {
  const char* what;
  std::string file;
  std::vector<int> ids;  // the colours on sale, in order
  int errors;  // a bad field is named, then its entry said skipped
};

TEST(PaintColors, EveryColourKeepsTheIdOfItsPlaceInTheFile) {
  std::vector<int> firstMax(content::kMaxPaintColors);
  for (size_t i = 0; i < firstMax.size(); ++i) firstMax[i] = static_cast<int>(i);
  std::vector<int> tenButThree{0, 1, 2, 4, 5, 6, 7, 8, 9};
  const ListCase cases[] = {
      {"all good", List(4), {0, 1, 2, 3}, 0},
      {"a colour of another type", List(10, 3, R"({"name": "X", "color": "red", "cost": 5})"), tenButThree, 2},
      {"a colour without a price", List(10, 3, R"({"name": "X", "color": [1, 1, 1]})"), tenButThree, 2},
      {"no object", List(10, 3, "7"), tenButThree, 1},
      {"more than a shop sells", List(static_cast<int>(content::kMaxPaintColors) + 44), firstMax, 1},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "paint");
    std::ofstream(dir.Path() / "paint" / "colors.json") << c.file;
    engine::Log::Capture log;
    engine::Runtime runtime;
    runtime.GetResources().SetRoot(dir.Path());
    const auto colors = content::LoadPaintColors(runtime.GetResources());
    std::vector<int> ids;
    for (const auto& colour : colors) {
      ids.push_back(colour.id);
      EXPECT_EQ(colour.name, "C" + std::to_string(colour.id));
      EXPECT_EQ(colour.cost, 100 * colour.id);
      EXPECT_EQ(content::FindPaintColor(colors, colour.id), &colour);
    }
    EXPECT_EQ(ids, c.ids);
    int errors = 0;
    for (const auto& line : log.Lines()) errors += line.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, c.errors);
  }
}

}  // namespace

/*
 * Checks the positions that the vertical and grid layouts give their children. Each test builds a
 * container with child rectangles, runs a frame so that the layout does its work, and compares the
 * result with positions worked out by hand. Children are placed in screen coordinates, not
 * relative to their parent, so a layout must also shift whatever is nested inside a row or cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertical_layout_group.h"
#include "runtime_fixture.h"

namespace {

class LayoutTest : public testing_support::RuntimeTest {
 protected:
  // The pivot keeps its default, which the expected numbers treat as the centre: at is the middle
  // of the rectangle.
  engine::RectTransform& Rect(const std::string& name, engine::Transform* parent, engine::Vec2 at, engine::Vec2 size) {
    auto& r = Create(name, parent).AddComponent<engine::RectTransform>();
    r.anchoredPosition = at;
    r.size = size;
    return r;
  }
};

TEST_F(LayoutTest, RowsStackFromTheTopAndCarryTheirChildren) {
  auto& list = Rect("List", nullptr, {500, 500}, {400, 300});  // top edge at y = 650
  list.GetSceneObject().AddComponent<engine::VerticalLayoutGroup>().spacing = 10.0f;
  engine::Transform* l = &list.GetTransform();
  auto& a = Rect("A", l, {0, 0}, {400, 40});
  auto& label = Rect("A/label", &a.GetTransform(), {-100, 5}, {100, 20});
  auto& hidden = Rect("Hidden", l, {0, 0}, {400, 40});
  hidden.GetSceneObject().SetActive(false);
  auto& b = Rect("B", l, {0, 0}, {400, 60});
  Frames(1);
  // A is 40 high and hangs from the top edge: 650 - 20 = 630. It moved by (500, 630), which takes
  // its label from (-100, 5) to (400, 635).
  EXPECT_EQ(a.anchoredPosition, (engine::Vec2{500, 630}));
  EXPECT_EQ(label.anchoredPosition, (engine::Vec2{400, 635})) << "a row's parts move with it";
  // A ends at 610, the spacing leads to 600, and half of B's 60 gives 570.
  EXPECT_EQ(b.anchoredPosition, (engine::Vec2{500, 570})) << "inactive rows take no space";
  EXPECT_EQ(hidden.anchoredPosition, (engine::Vec2{0, 0}));
  // A second pass must find A already in place. Adding the offset again would make the label drift
  // every frame.
  Frames(1);
  EXPECT_EQ(label.anchoredPosition, (engine::Vec2{400, 635})) << "arranging again moves nothing";
}

TEST_F(LayoutTest, GridFillsRowsLeftToRightThenTopToBottom) {
  auto& grid = Rect("Grid", nullptr, {500, 500}, {400, 300});  // upper-left corner at (300, 650)
  auto& layout = grid.GetSceneObject().AddComponent<engine::GridLayout>();
  layout.cellSize = {80, 50};
  layout.spacing = {20, 10};
  layout.columns = 3;
  engine::Transform* g = &grid.GetTransform();
  std::vector<engine::RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(&Rect("Cell" + std::to_string(i), g, {0, 0}, {60, 40}));
  auto& caption = Rect("Caption", &cells[4]->GetTransform(), {10, -5}, {40, 20});
  cells[1]->GetSceneObject().SetActive(false);
  // A pivot off the centre still centres the rectangle in its cell.
  cells[2]->pivot = {0.0f, 0.0f};
  Frames(1);
  // Half a cell in from the corner: 300 + 40 and 650 - 25. Columns are then 80 + 20 = 100 apart
  // and rows 50 + 10 = 60 apart.
  EXPECT_EQ(cells[0]->anchoredPosition, (engine::Vec2{340, 625}));
  EXPECT_EQ(cells[2]->ScreenRect().Center(), (engine::Vec2{440, 625})) << "inactive cells take no place";
  EXPECT_EQ(cells[3]->anchoredPosition, (engine::Vec2{540, 625}));
  EXPECT_EQ(cells[4]->anchoredPosition, (engine::Vec2{340, 565})) << "the fourth shown cell starts row two";
  EXPECT_EQ(caption.anchoredPosition, (engine::Vec2{350, 560})) << "a cell's parts move with it";
  // The index counts places from zero, filled or not: place 5 is the third column of the second
  // row, which has no cell in this test.
  EXPECT_EQ(layout.CellCentre(5), (engine::Vec2{540, 565}));
}

}  // namespace

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/vertical_layout_group.h"
#include "runtime_fixture.h"

namespace {

class LayoutTest : public testing_support::RuntimeTest {
 protected:
  engine::RectTransform& Rect(const std::string& name, engine::Transform* parent, engine::Vec2 at, engine::Vec2 size) {
    auto& r = Create(name, parent).AddComponent<engine::RectTransform>();
    r.anchoredPosition = at;
    r.size = size;
    return r;
  }
};

TEST_F(LayoutTest, RowsStackFromTheTopAndCarryTheirChildren) {
  auto& list = Rect("List", nullptr, {500, 500}, {400, 300});  // top edge at y = 650
  list.GetGameObject().AddComponent<engine::VerticalLayoutGroup>().spacing = 10.0f;
  engine::Transform* l = &list.GetTransform();
  auto& a = Rect("A", l, {0, 0}, {400, 40});
  auto& label = Rect("A/label", &a.GetTransform(), {-100, 5}, {100, 20});
  auto& hidden = Rect("Hidden", l, {0, 0}, {400, 40});
  hidden.GetGameObject().SetActive(false);
  auto& b = Rect("B", l, {0, 0}, {400, 60});
  Frames(1);
  EXPECT_EQ(a.anchoredPosition, (engine::Vec2{500, 630}));
  EXPECT_EQ(label.anchoredPosition, (engine::Vec2{400, 635})) << "a row's parts move with it";
  EXPECT_EQ(b.anchoredPosition, (engine::Vec2{500, 570})) << "inactive rows take no space";
  EXPECT_EQ(hidden.anchoredPosition, (engine::Vec2{0, 0}));
  Frames(1);
  EXPECT_EQ(label.anchoredPosition, (engine::Vec2{400, 635})) << "arranging again moves nothing";
}

}  // namespace

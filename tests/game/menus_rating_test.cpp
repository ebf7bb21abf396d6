/*
 * Checks when the rating prompt shows itself, what its buttons store and open, and whether it
 * comes back after a reload. The Garage scene builds a new panel on each load and points the
 * fixture's handle at it, while the runtime's store outlives the scene. A test therefore prepares
 * the store first, calls LoadGarage, and then looks at the panel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/app/application.h"
#include "game/menus/rating_android.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"

namespace {

using game::RatingAndroid;
namespace keys = game::keys;
namespace progress = game::progress;

class RatingPromptTest : public testing_support::RuntimeTest {
 protected:
  engine::Handle<RatingAndroid> rating;
  engine::Application& app = runtime.Service<engine::Application>();

  RatingPromptTest() {
    runtime.AddScene("Garage", [this](engine::Scene&) {
      rating = &runtime.CreateObject("RatePanel").AddComponent<RatingAndroid>();
    });
  }
  // Loads (or reloads) the scene holding the panel.
  void LoadGarage() {
    runtime.LoadScene("Garage");
    // The scene's builder sets the handle, so it can be tested only once the load has run.
    Frames(1);
    ASSERT_TRUE(rating);
  }
  bool Shown() const { return rating->GetSceneObject().ActiveSelf(); }
};

TEST_F(RatingPromptTest, FreshInstallShowsThePanel) {
  LoadGarage();
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(runtime.GetStore().HasKey("UserRating"));
}

TEST_F(RatingPromptTest, ButtonsCloseThePanelAndDecideWhetherItComesBack) {
  struct Case {
    const char* button;
    std::function<void(RatingAndroid&)> press;
    // Doubles as the storage expectation: a panel that returns must have left UserRating absent,
    // one that stays away must have stored 1.
    bool shownAfterReload;
    bool opensStorePage;
  };
  const Case cases[] = {
      {"ask later", [](RatingAndroid& r) { r.OkAskLater(); }, true, false},
      {"never ask", [](RatingAndroid& r) { r.OkNeverAsk(); }, false, false},
      {"rate now", [](RatingAndroid& r) { r.OkRateNow(); }, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    runtime.GetStore().DeleteAll();
    // The list of opened addresses grows across the cases, so the check is made against the count
    // before the press.
    const size_t urlsBefore = app.OpenedUrls().size();
    LoadGarage();
    ASSERT_TRUE(Shown());
    c.press(*rating);
    EXPECT_FALSE(Shown());
    // An absent key also reads as 0, so this check needs the HasKey check after it to show that
    // nothing was written.
    EXPECT_EQ(progress::Get(keys::UserRating), c.shownAfterReload ? 0 : 1);
    EXPECT_EQ(runtime.GetStore().HasKey("UserRating"), !c.shownAfterReload) << "ask later stores nothing";
    ASSERT_EQ(app.OpenedUrls().size(), urlsBefore + (c.opensStorePage ? 1u : 0u));
    if (c.opensStorePage) {
      EXPECT_EQ(app.OpenedUrls().back(), rating->GameLink());
    }

    LoadGarage();
    EXPECT_EQ(Shown(), c.shownAfterReload);
    // And on every later enable in the same scene.
    rating->GetSceneObject().SetActive(true);
    EXPECT_EQ(Shown(), c.shownAfterReload);
  }
}

TEST_F(RatingPromptTest, AnyStoredValueOtherThanZeroHidesThePanel) {
  for (int stored : {2, -1, 1}) {
    SCOPED_TRACE(stored);
    progress::Set(keys::UserRating, stored);
    LoadGarage();
    EXPECT_FALSE(Shown());
  }
  // A stored 0 counts the same as no key at all, so the panel returns.
  progress::Set(keys::UserRating, 0);
  LoadGarage();
  EXPECT_TRUE(Shown());
}

TEST_F(RatingPromptTest, StorePageIsAnOpenableHttpsAddress) {
  LoadGarage();
  const std::string& link = rating->GameLink();
  EXPECT_EQ(link, game::kStorePageUrl);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the link begins with https.
  EXPECT_EQ(link.rfind("https://", 0), 0u);
  EXPECT_TRUE(engine::Application::IsOpenableUrl(link));
}

}  // namespace

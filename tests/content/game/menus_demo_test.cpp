/*
 * Runs the whole menu demo on a fresh runtime and judges it by its exit code, its printed
 * transcript, the scene it ends in and the value it leaves in the store.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "content/play/menu_demo.h"
#include "runtime_fixture.h"

namespace {

TEST(MenuDemoTest, HeadlessRunGoesThroughPauseSettingsRatingAndExit) {
  engine::Log::Capture quiet;
  engine::Runtime runtime;
  std::ostringstream out;
  const int rc = content::RunMenuDemo(runtime, out);
  const std::string text = out.str();
  EXPECT_EQ(rc, 0) << text;
  // The transcript is attached to each text check, so a failure shows how far the run got.
  EXPECT_EQ(text.find("UNEXPECTED"), std::string::npos) << text;
  EXPECT_NE(text.find("scenes loaded: MenuDemo MenuDemoLobby"), std::string::npos) << text;
  EXPECT_EQ(runtime.ActiveScene().Name(), content::kMenuDemoLobbyScene);
  EXPECT_EQ(runtime.GetStore().GetInt("ScaredExit"), 1);
}

}  // namespace

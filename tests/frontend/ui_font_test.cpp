#include "frontend/ui_font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/runtime_fixture.h"

// The UI's font comes from fontconfig, not a path written into the game.
TEST(UiFont, FontconfigFindsATrueTypeFace) {
  const std::string path = frontend::FindUiFont();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  const std::string ending = std::filesystem::path(path).extension().string();
  EXPECT_TRUE(ending == ".ttf" || ending == ".otf") << path;
}

// A machine whose fontconfig knows no font gets "" (and the UI's built-in font).
TEST(UiFont, NoFontKnownGivesNothing) {
  testing_support::TempDir dir;
  {
    std::ofstream conf(dir.File("fonts.conf"));
    conf << "<?xml version=\"1.0\"?><fontconfig><cachedir>" << dir.File("cache") << "</cachedir></fontconfig>\n";
  }
  const char* old = std::getenv("FONTCONFIG_FILE");
  const std::string saved = old ? old : "";
  setenv("FONTCONFIG_FILE", dir.File("fonts.conf").c_str(), 1);
  const std::string path = frontend::FindUiFont();
  if (old) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(path, "");
}

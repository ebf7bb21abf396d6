/*
 * Pins the saved-data contract of the progress keys: their stored names, their defaults and the
 * way composed names are built. The progress functions take no store argument, so the tests write
 * through them and read back from the runtime's store by raw name. The last two tests follow
 * values further, into the next scene and into a second runtime opened on the same file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/store/store.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"

namespace {

using namespace game;

// The store member is a reference into the runtime of the base class, which is constructed before
// it and destroyed after it.
class StateKeysTest : public testing_support::RuntimeTest {
 protected:
  engine::Store& store = runtime.GetStore();
};

// The stored names are saved data: a renamed key loses every player's progress.
struct FixedKeyCase {
  const char* stored;  // the name on disk
  // Keeps the key's own type, so that std::visit can pick the matching typed read and write.
  std::variant<IntKey, FloatKey, StringKey> key;
};

// The names are spelled out here rather than taken from the keys, so a rename in the key table
// fails the test. Odd spellings are part of the saved data and must stay.
const FixedKeyCase kFixedKeys[] = {
    {"Cash", keys::Cash},
    {"TotalScores", keys::TotalScores},
    {"s_mapName", keys::MapName},
    {"s_lapsCount", keys::LapsCount},
    {"currentLevel", keys::CurrentLevel},
    {"LastLevel", keys::LastLevel},
    {"r_Chatacter_Selected", keys::CharacterSelected},
    {"LevelPassed", keys::LevelPassed},
    {"CarColor", keys::CarColor},
    {"SensX", keys::SensX},
    {"VolumenMaster", keys::VolumenMaster},
    {"QualitySettingsS", keys::QualitySettingsS},
    {"ShadowsS", keys::ShadowsS},
    {"fogs", keys::Fogs},
    {"ScaredExit", keys::ScaredExit},
    {"UserRating", keys::UserRating},
};

TEST_F(StateKeysTest, FixedKeysReadTheirDefaultsWhenAbsentAndWriteUnderTheirStoredNames) {
  for (const auto& c : kFixedKeys) {
    // Adds the stored name to each failure inside the loop, which would otherwise not tell which
    // key broke.
    SCOPED_TRACE(c.stored);
    std::visit(
        [&](const auto& key) {
          using K = std::decay_t<decltype(key)>;
          EXPECT_EQ(key.name, c.stored);
          // Must come before the write below. It also catches two entries sharing one stored name,
          // since the earlier entry would already have written it.
          EXPECT_FALSE(store.HasKey(c.stored));
          EXPECT_EQ(progress::Get(key), key.defaultValue);
          // The types differ per key, so only the branch that fits the key is compiled for it.
          if constexpr (std::is_same_v<K, IntKey>) {
            progress::Set(key, 41);
            // The fallback differs from the written value, so a write that went to another name
            // cannot pass.
            EXPECT_EQ(store.GetInt(c.stored, -1), 41);
          } else if constexpr (std::is_same_v<K, FloatKey>) {
            progress::Set(key, 0.25f);
            EXPECT_FLOAT_EQ(store.GetFloat(c.stored, -1.0f), 0.25f);
          } else {
            progress::Set(key, "x");
            EXPECT_EQ(store.GetString(c.stored, "absent"), "x");
          }
        },
        c.key);
  }
}

// The loop over the fixed keys compares with key.defaultValue and would follow a changed default.
// The literals here do not, so a changed default shows up.
TEST_F(StateKeysTest, DefaultsAtReadMatchTheKeyTable) {
  EXPECT_EQ(progress::Get(keys::Cash), 0);
  EXPECT_EQ(progress::Get(keys::MapName), "");
  EXPECT_EQ(progress::Get(keys::CharacterSelected), "");
  EXPECT_FLOAT_EQ(progress::Get(keys::SensX), 2.0f);
  EXPECT_FLOAT_EQ(progress::Get(keys::VolumenMaster), 2.0f);
  EXPECT_EQ(progress::Get(keys::QualitySettingsS), 3);
  // The same text as kShadowsOff, so shadows read as off until something is stored; fog works the
  // same way with kFogOff.
  EXPECT_EQ(progress::Get(keys::ShadowsS), "Frye");
  EXPECT_EQ(progress::Get(keys::Fogs), "FogFalse");
  EXPECT_EQ(progress::Get(keys::UserRating), 0);
  EXPECT_EQ(keys::kShadowsOn, "Trye");
  EXPECT_EQ(keys::kShadowsOff, "Frye");
  EXPECT_EQ(keys::kFogOn, "FogTrue");
  EXPECT_EQ(keys::kFogOff, "FogFalse");
}

// Parts are joined without separators or padding beyond those in the pattern: colour 12 of "Nova"
// gives "ColorNova12", and an empty level name leaves just "Level".
TEST_F(StateKeysTest, ComposedKeysArePlainConcatenations) {
  struct Case {
    std::string made, expected;
  };
  const Case cases[] = {
      {keys::ColorBought("Nova", 3), "ColorNova3"},
      {keys::ColorBought("Nova", 12), "ColorNova12"},
      {keys::LevelBought("Canyon"), "LevelCanyon"},
      {keys::BestScore("Canyon"), "BestScoreCanyon"},
      {keys::EquippedColor("Nova"), "EquipNova"},
      {keys::CostumePart("Rex", "_Head"), "Character_Rex_Head"},
      {keys::CostumePart("Rex", "_Legs"), "Character_Rex_Legs"},
      {keys::ItemPurchased("Rex", "Cap 2"), "Rex_Item_Cap 2_Purchased"},
      {keys::SelectedAttachment("AK"), "AK_SelectedAttachment"},
      {keys::CurrentTexture("AK"), "AK_currentTexture"},
      {keys::LevelBought(""), "Level"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.made, c.expected);
}

TEST_F(StateKeysTest, LevelNameWithDigitsDoesNotClashWithPaintKeysOfADifferentType) {
  // A track called "Nova3" and a car called "Nova" with colour 3.
  const std::string level = "Nova3";
  const std::vector<std::string> made = {keys::LevelBought(level), keys::BestScore(level),
                                         keys::ColorBought("Nova", 3), keys::EquippedColor(level),
                                         keys::SelectedAttachment(level)};
  // A set drops duplicates, so equal sizes mean that all five names differ, for example
  // "LevelNova3" and "ColorNova3".
  EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), made.size());

  store.SetInt(keys::LevelBought(level), 1);
  store.SetInt(keys::BestScore(level), 950);
  store.SetInt(keys::ColorBought("Nova", 3), 1);
  store.SetString(keys::SelectedAttachment(level), "Scope");
  EXPECT_EQ(store.GetInt(keys::LevelBought(level)), 1);
  EXPECT_EQ(store.GetInt(keys::BestScore(level)), 950);
  EXPECT_EQ(store.GetInt(keys::ColorBought("Nova", 3)), 1);
  EXPECT_EQ(store.GetString(keys::SelectedAttachment(level)), "Scope");
  // This name was never written, so finding it would mean that one of the four writes above landed
  // on it.
  EXPECT_FALSE(store.HasKey(keys::EquippedColor(level)));
}

TEST_F(StateKeysTest, CarNamesDifferingOnlyInCaseKeepSeparatePaintKeys) {
  EXPECT_NE(keys::ColorBought("Nova", 1), keys::ColorBought("nova", 1));
  store.SetInt(keys::ColorBought("Nova", 1), 1);
  store.SetInt(keys::EquippedColor("Nova"), 1);
  // An absent integer reads as 0, so the lower-case car has not picked up the purchase made for
  // "Nova".
  EXPECT_EQ(store.GetInt(keys::ColorBought("nova", 1)), 0);
  EXPECT_EQ(store.GetInt(keys::EquippedColor("nova")), 0);
  EXPECT_EQ(store.GetInt(keys::ColorBought("Nova", 1)), 1);
}

TEST_F(StateKeysTest, WritesReachTheNextSceneThroughTheStore) {
  // A value the test never stores, so it shows if the scene builder did not run.
  int lapsSeen = -1;
  std::string mapSeen;
  runtime.AddScene("LevelSelect", [](engine::Scene&) {});
  // The builder reads progress while the new scene is being made and copies it out to the locals
  // captured by reference.
  runtime.AddScene("Race", [&](engine::Scene&) {
    lapsSeen = progress::Get(keys::LapsCount);
    mapSeen = progress::Get(keys::MapName);
  });
  progress::Set(keys::MapName, "Canyon");
  progress::Set(keys::LapsCount, 5);
  ASSERT_TRUE(runtime.LoadScene("Race"));
  Frames(1);
  EXPECT_EQ(lapsSeen, 5);
  EXPECT_EQ(mapSeen, "Canyon");
}

// A plain TEST, because the fixture's runtime keeps its store in memory and would leave nothing to
// reopen.
TEST(StateKeysStorage, ProgressSurvivesARestartOfTheGame) {
  // Declared first and so destroyed last: the directory must outlast both runtimes that use the
  // file in it.
  testing_support::TempDir dir;
  const std::string path = dir.File("progress.db");
  engine::Log::Capture log;
  {
    // The inner block ends this runtime and its store before the second one opens the same path.
    engine::Runtime first(std::make_unique<engine::Store>(path));
    progress::Set(keys::Cash, 1250);
    progress::Set(keys::ShadowsS, keys::kShadowsOn);
    progress::Set(keys::VolumenMaster, 0.4f);
    first.GetStore().SetInt(keys::ColorBought("Nova", 3), 1);
  }
  engine::Runtime second(std::make_unique<engine::Store>(path));
  EXPECT_EQ(progress::Get(keys::Cash), 1250);
  // The default is "Frye", so a lost write could not pass here; likewise the volume's default is
  // 2.0, not 0.4.
  EXPECT_EQ(progress::Get(keys::ShadowsS), "Trye");
  EXPECT_FLOAT_EQ(progress::Get(keys::VolumenMaster), 0.4f);
  EXPECT_EQ(second.GetStore().GetInt(keys::ColorBought("Nova", 3)), 1);
}

}  // namespace

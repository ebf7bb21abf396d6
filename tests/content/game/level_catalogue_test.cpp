/*
 * Checks how JSON level files become LevelSO records and how LevelManager picks one to publish in
 * the static LevelManager::level. Each test writes its files into a temporary resource root, loads
 * them through LevelSO or the content lookups by scene name, then compares the values and the
 * captured error lines. Bad data is expected to fall back to a default and be logged, so most
 * tests check both. The published level, the stored pick and the log carry over between cases
 * within a test, which is why the loops reset them. Files and the pick must be in place before a
 * LevelManager is created, since it publishes from what it finds then.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "content/art/game_art.h"
#include "content/resource_root.h"
#include "content/scenes/race_scene.h"
#include "engine/render/texture_2d.h"
#include "game/progression/level_manager.h"
#include "game/progression/level_so.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"

namespace {

using game::LevelManager;
using game::LevelSO;

// Counts the error lines that contain every one of the parts, in any order. Lines of other levels
// are skipped, and a line counts once however often a part occurs in it.
int ErrorsMentioning(const engine::Log::Capture& log, const std::vector<std::string>& parts) {
  int n = 0;
  for (const auto& line : log.Lines()) {
    if (line.level != engine::LogLevel::Error) continue;
    bool all = true;
    for (const auto& p : parts) all = all && line.text.find(p) != std::string::npos;
    if (all) ++n;
  }
  return n;
}

// With no parts to look for, the inner loop never clears its flag, so each error line counts.
int ErrorCount(const engine::Log::Capture& log) { return ErrorsMentioning(log, {}); }

// Every number here differs from the LevelSO defaults (4 laps against 2, prizes 900/500/100
// against 1000/650/300), so a value that was read can be told from one that fell back.
const char* kFullLevel = R"({
  "uniqueLevelName": "Dock", "sceneName": "Drift_Dock", "pathLength": "2 km", "cost": 500,
  "largerImage": "dock_l", "smallerImage": "dock_s", "defLapsCount": 4,
  "FirstXP_Prize": 900, "SecondXP_Prize": 500, "ThirdXP_Prize": 100 })";

// Gives each test an empty levels folder and four registered pictures. A test that names any other
// picture gets an error in the log, which would upset the exact error counts.
class LevelCatalogueTest : public testing_support::RuntimeTest {
 protected:
  testing_support::TempDir dir;

  void SetUp() override {
    runtime.GetResources().SetRoot(dir.Path());
    std::filesystem::create_directories(dir.Path() / "levels");
    // The pictures the test levels name.
    for (const char* name : {"a", "b", "dock_l", "dock_s"})
      runtime.GetResources().AddTexture(name, [name] { return std::make_shared<engine::Texture2D>(name, 4, 4); });
  }

  // The stream is a temporary, so the file is flushed and closed when the statement ends and a
  // load on the next line sees all of it. The file name decides the level's index, and without its
  // extension it is how errors name the file.
  void WriteLevel(const std::string& file, const std::string& text) {
    std::ofstream(dir.Path() / "levels" / file) << text;
  }
  // Builds a complete, valid level. The text must end in the closing brace, because tests add a
  // field by inserting just before the last character. The arguments are pasted in unescaped, so
  // they must not contain quotes or backslashes.
  std::string Level(const std::string& name, const std::string& scene, int laps = 2) {
    return R"({"uniqueLevelName": ")" + name + R"(", "sceneName": ")" + scene +
           R"(", "pathLength": "1 km", "cost": 10, "largerImage": "a", "smallerImage": "b", "defLapsCount": )" +
           std::to_string(laps) + R"(, "FirstXP_Prize": 3, "SecondXP_Prize": 2, "ThirdXP_Prize": 1})";
  }
  // The pick is stored first because the tests read the published level straight after this call,
  // with no frame run in between.
  void PublishWithCurrentLevel(int index) {
    game::progress::Set(game::keys::CurrentLevel, index);
    Create("Level").AddComponent<LevelManager>();
  }
};

// These are the values that a missing or refused field falls back to in the tests below.
TEST_F(LevelCatalogueTest, NewAssetHoldsTwoLapsAndTheDefaultPrizes) {
  LevelSO level;
  EXPECT_EQ(level.defLapsCount, 2);
  EXPECT_EQ(level.FirstXP_Prize, 1000);
  EXPECT_EQ(level.SecondXP_Prize, 650);
  EXPECT_EQ(level.ThirdXP_Prize, 300);
  EXPECT_EQ(level.cost, 0);
  EXPECT_EQ(level.uniqueLevelName, "");
  EXPECT_EQ(level.sceneName, "");
  EXPECT_EQ(level.pathLength, "");
  EXPECT_EQ(level.largerImage, nullptr);
  EXPECT_EQ(level.smallerImage, nullptr);
}

TEST_F(LevelCatalogueTest, CompleteFileReadsEveryFieldWithoutErrors) {
  LevelSO level = LevelSO::FromJson("levels/dock", kFullLevel);
  EXPECT_EQ(ErrorCount(log), 0);
  EXPECT_EQ(level.uniqueLevelName, "Dock");
  EXPECT_EQ(level.sceneName, "Drift_Dock");
  EXPECT_EQ(level.pathLength, "2 km");
  EXPECT_EQ(level.cost, 500);
  ASSERT_NE(level.largerImage, nullptr);
  EXPECT_EQ(level.largerImage->name, "dock_l");
  ASSERT_NE(level.smallerImage, nullptr);
  EXPECT_EQ(level.smallerImage->name, "dock_s");
  EXPECT_EQ(level.defLapsCount, 4);
  EXPECT_EQ(level.FirstXP_Prize, 900);
  EXPECT_EQ(level.SecondXP_Prize, 500);
  EXPECT_EQ(level.ThirdXP_Prize, 100);
}

// One field missing or wrong: that field gets its default and an error naming file
// and field; the others are read as written.
struct BadFieldCase {
  const char* field;
  const char* value;  // nullptr = field left out
};

// Covers wrong types, fractions, negatives and values just past a limit: 7 laps is refused where 6
// is accepted elsewhere in these tests. 4294967296 is 2^32, which would wrap to 0 if it were
// narrowed to 32 bits before the range check, and 99999999999999999999 does not fit 64 bits
// either. 2147483647 fits an int and must still be refused.
const BadFieldCase kBadFields[] = {
    {"uniqueLevelName", nullptr}, {"uniqueLevelName", "7"},   {"sceneName", "null"},
    {"pathLength", "[]"},         {"cost", nullptr},          {"cost", "\"cheap\""},
    {"cost", "-5"},               {"cost", "1.5"},            {"largerImage", "3"},
    {"smallerImage", nullptr},    {"defLapsCount", nullptr},  {"defLapsCount", "0"},
    {"defLapsCount", "7"},        {"defLapsCount", "2.5"},    {"defLapsCount", "\"3\""},
    {"FirstXP_Prize", "true"},    {"SecondXP_Prize", "-1"},   {"ThirdXP_Prize", "99999999999999999999"},
    {"FirstXP_Prize", "4294967296"}, {"FirstXP_Prize", "2147483647"}, {"SecondXP_Prize", "1000001"},
    {"cost", "1000001"},          {"largerImage", "\"\""},    {"smallerImage", "\"\""},
};

TEST_F(LevelCatalogueTest, MissingOrMalformedFieldKeepsItsDefaultAndIsLogged) {
  const LevelSO defaults;
  // The reference for the fields left intact. The values in good[] below must stay equal to those
  // in kFullLevel, or the comparisons with this level fail.
  const LevelSO full = LevelSO::FromJson("full", kFullLevel);
  for (const auto& c : kBadFields) {
    SCOPED_TRACE(std::string(c.field) + " = " + (c.value ? c.value : "<missing>"));
    std::string text = "{";
    const char* names[] = {"uniqueLevelName", "sceneName", "pathLength", "cost", "largerImage", "smallerImage",
                           "defLapsCount", "FirstXP_Prize", "SecondXP_Prize", "ThirdXP_Prize"};
    const char* good[] = {"\"Dock\"", "\"Drift_Dock\"", "\"2 km\"", "500", "\"dock_l\"", "\"dock_s\"",
                          "4", "900", "500", "100"};
    // Tracks whether a comma is due. The index cannot tell, because the first field may be the one
    // left out: without uniqueLevelName the text has to start with {"sceneName", not with a comma.
    bool first = true;
    for (size_t i = 0; i < std::size(names); ++i) {
      const bool isBad = std::string(names[i]) == c.field;
      if (isBad && !c.value) continue;
      text += (first ? "\"" : ", \"") + std::string(names[i]) + "\": " + (isBad ? c.value : good[i]);
      first = false;
    }
    text += "}";
    log.Clear();
    LevelSO level = LevelSO::FromJson("levels/07_test", text);
    // Exactly one error in total, and the next check shows that it names this file and field, so
    // one bad field must not cause complaints about its neighbours.
    EXPECT_EQ(ErrorCount(log), 1);
    EXPECT_EQ(ErrorsMentioning(log, {"levels/07_test", c.field}), 1);

    // Generic because the fields are strings, ints and bools. Only the field under test is
    // compared with the fallback; the other nine must match the file.
    auto expect = [&](const char* field, const auto& got, const auto& fromFile, const auto& fallback) {
      SCOPED_TRACE(field);
      if (std::string(field) == c.field) EXPECT_EQ(got, fallback);
      else EXPECT_EQ(got, fromFile);
    };
    expect("uniqueLevelName", level.uniqueLevelName, full.uniqueLevelName, defaults.uniqueLevelName);
    expect("sceneName", level.sceneName, full.sceneName, defaults.sceneName);
    expect("pathLength", level.pathLength, full.pathLength, defaults.pathLength);
    expect("cost", level.cost, full.cost, defaults.cost);
    // Pictures are compared as present or absent: true stands for a picture that was read, false
    // for the null default.
    expect("largerImage", level.largerImage != nullptr, true, false);
    expect("smallerImage", level.smallerImage != nullptr, true, false);
    expect("defLapsCount", level.defLapsCount, full.defLapsCount, defaults.defLapsCount);
    expect("FirstXP_Prize", level.FirstXP_Prize, full.FirstXP_Prize, defaults.FirstXP_Prize);
    expect("SecondXP_Prize", level.SecondXP_Prize, full.SecondXP_Prize, defaults.SecondXP_Prize);
    expect("ThirdXP_Prize", level.ThirdXP_Prize, full.ThirdXP_Prize, defaults.ThirdXP_Prize);
  }
}

// A level's AI is a named level or, where calibration puts it between two, a number 0..1.
TEST_F(LevelCatalogueTest, TheAILevelIsANameOrANumberBetweenZeroAndOne) {
  // Hides the fixture's log, so the count at the end reads this capture.
  engine::Log::Capture log;
  struct Case {
    const char* value;
    float level;
  } cases[] = {{R"("hard")", 0.85f}, {"0.8", 0.8f}, {"0", 0.0f}, {"1.5", content::kDefaultDifficulty}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string scene = "Scene_" + std::to_string(i);
    std::string text = Level("L" + std::to_string(i), scene);
    // Inserts before the closing brace, giving for example ..."ThirdXP_Prize": 1, "aiDifficulty":
    // 0.8}.
    text.insert(text.size() - 1, std::string(R"(, "aiDifficulty": )") + c.value);
    WriteLevel("0" + std::to_string(i) + "_l.json", text);
    ++i;
    // Each case has its own scene and file, so the lookup cannot be answered by an earlier case. 0
    // is a valid level and must not be taken for a missing one, while 1.5 gives the default.
    EXPECT_FLOAT_EQ(content::LevelDifficulty(scene), c.level);
  }
  EXPECT_EQ(ErrorsMentioning(log, {"levels/03_l", "aiDifficulty"}), 1) << "the number out of range is said";
}

// Every reader of the level files goes through the checked fields: a field of the
// wrong type never throws (the scene list, the AI level and the track of a scene all
// read them), and however often the files are read, each fault is said once.
TEST_F(LevelCatalogueTest, AFieldOfTheWrongTypeNeverThrowsAndIsSaidOnce) {
  WriteLevel("00_a.json", Level("A", "Scene_A"));
  std::string bent = Level("B", "Scene_B");
  // The 9 characters are Scene_B with its two quotes, so the string becomes the bare number 5.
  bent.replace(bent.find("\"Scene_B\""), 9, "5");
  WriteLevel("01_b.json", bent);
  // Leaves out most fields and names an unknown difficulty, so this one file has several separate
  // faults, each to be logged once.
  WriteLevel("02_c.json", R"({"uniqueLevelName": "C", "sceneName": "Scene_C", "aiDifficulty": "brutal"})");
  std::string listed = Level("D", "Scene_D");
  listed.insert(listed.size() - 1, R"(, "aiDifficulty": ["hard"])");
  WriteLevel("03_d.json", listed);
  float difficulty = 0.0f;
  std::string track;
  // Three rounds through all the readers: a fault logged on every read would be counted more than
  // once below.
  for (int round = 0; round < 3; ++round) {
    ASSERT_NO_THROW({
      EXPECT_EQ(LevelSO::LoadCatalogue().size(), 4u);
      difficulty = content::LevelDifficulty("Scene_C");
      track = content::TrackNameForScene("Scene_A");
      content::LevelDifficulty("Scene_D");
      content::LevelDrift("Scene_B");
    });
  }
  EXPECT_EQ(difficulty, content::kDefaultDifficulty);
  // The file names no track, and the lookup answers with the file's name without its extension.
  EXPECT_EQ(track, "00_a");
  EXPECT_EQ(ErrorsMentioning(log, {"levels/01_b", "field sceneName is not a string"}), 1);
  EXPECT_EQ(ErrorsMentioning(log, {"levels/03_d", "field aiDifficulty is not a string"}), 1);
  EXPECT_EQ(ErrorsMentioning(log, {"levels/02_c", "field aiDifficulty is not easy, normal, hard, expert or a number 0..1"}),
            1);
  EXPECT_EQ(ErrorsMentioning(log, {"levels/02_c", "field cost is missing"}), 1);
}

TEST_F(LevelCatalogueTest, TextThatIsNoJsonObjectGivesAnAllDefaultLevel) {
  // Garbage, empty text, valid JSON that is not an object, and an object cut short. The last one
  // contains a cost of 5, yet the cost must stay 0: nothing is taken from text that does not parse
  // as a whole.
  for (const char* text : {"not json at all", "", "[1, 2]", "\"City\"", "{\"cost\": 5"}) {
    SCOPED_TRACE(text);
    log.Clear();
    LevelSO level = LevelSO::FromJson("levels/bad", text);
    // One error for the whole text, not one for each of the fields it lacks.
    EXPECT_EQ(ErrorsMentioning(log, {"levels/bad"}), 1);
    EXPECT_EQ(level.uniqueLevelName, "");
    EXPECT_EQ(level.cost, 0);
    EXPECT_EQ(level.defLapsCount, 2);
    EXPECT_EQ(level.FirstXP_Prize, 1000);
  }
}

TEST_F(LevelCatalogueTest, CatalogueIsInFileNameOrderAndABrokenFileKeepsItsPlace) {
  // Written out of order on purpose, so that the order of creation cannot pass for the order by
  // name.
  WriteLevel("02_c.json", Level("C", "Scene_C"));
  WriteLevel("00_a.json", Level("A", "Scene_A"));
  WriteLevel("01_b.json", "{ this is not json");
  auto catalogue = LevelSO::LoadCatalogue();
  ASSERT_EQ(catalogue.size(), 3u);
  EXPECT_EQ(catalogue[0]->uniqueLevelName, "A");
  // The unreadable file still takes index 1 as a default level; dropping it would move C from 2 to
  // 1 and make a stored pick mean another level.
  EXPECT_EQ(catalogue[1]->uniqueLevelName, "");
  EXPECT_EQ(catalogue[1]->defLapsCount, 2);
  EXPECT_EQ(catalogue[2]->uniqueLevelName, "C");
  EXPECT_EQ(ErrorsMentioning(log, {"01_b"}), 1);
  // Loading again gives the same order: stored indices stay valid.
  auto again = LevelSO::LoadCatalogue();
  ASSERT_EQ(again.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(again[i]->uniqueLevelName, catalogue[i]->uniqueLevelName);
}

TEST_F(LevelCatalogueTest, DuplicateUniqueNameIsLogged) {
  WriteLevel("00_a.json", Level("Same", "Scene_A"));
  WriteLevel("01_b.json", Level("Same", "Scene_B"));
  // The duplicate is only reported, against the later file; both levels stay in the catalogue, so
  // indices do not shift.
  EXPECT_EQ(LevelSO::LoadCatalogue().size(), 2u);
  EXPECT_EQ(ErrorsMentioning(log, {"01_b", "Same"}), 1);
}

TEST_F(LevelCatalogueTest, LevelManagerPublishesTheStoredCurrentLevel) {
  WriteLevel("00_a.json", Level("A", "Scene_A", 1));
  WriteLevel("01_b.json", Level("B", "Scene_B", 3));
  WriteLevel("02_c.json", Level("C", "Scene_C", 6));
  PublishWithCurrentLevel(2);
  ASSERT_NE(LevelManager::level, nullptr);
  EXPECT_EQ(LevelManager::level->uniqueLevelName, "C");
  EXPECT_EQ(LevelManager::level->defLapsCount, 6);
  EXPECT_EQ(ErrorCount(log), 0);
}

// A race scene publishes the level it was built for, whatever another copy of the game on
// the same store has stored as its pick since; the stored pick only chooses among levels
// that share the scene, or where no level names the scene.
struct SceneLevelCase {
  const char* scene;
  int stored;
  const char* published;
};

// The catalogue is A, B, C, D at 0 to 3. Scene_B gives B even for the pick 99, which is not an
// error there. Scene_Shared belongs to C and D: pick 3 chooses D, while 0 and 1 point at levels of
// other scenes, so the first match, C, is used. No level names Elsewhere, so pick 1 gives B.
const SceneLevelCase kSceneLevels[] = {
    {"Scene_B", 0, "B"}, {"Scene_B", 2, "B"}, {"Scene_B", 99, "B"}, {"Scene_B", 1, "B"},
    {"Scene_Shared", 0, "C"}, {"Scene_Shared", 3, "D"}, {"Scene_Shared", 1, "C"}, {"Elsewhere", 1, "B"},
};

TEST_F(LevelCatalogueTest, LevelManagerPublishesTheLevelOfItsScene) {
  WriteLevel("00_a.json", Level("A", "Scene_A"));
  WriteLevel("01_b.json", Level("B", "Scene_B"));
  WriteLevel("02_c.json", Level("C", "Scene_Shared"));
  WriteLevel("03_d.json", Level("D", "Scene_Shared"));
  for (const auto& c : kSceneLevels) {
    SCOPED_TRACE(std::string(c.scene) + " with the stored pick " + std::to_string(c.stored));
    // The level is static and would survive from the previous case, so without this reset a
    // manager that published nothing could go unnoticed.
    LevelManager::level.reset();
    log.Clear();
    runtime.AddScene(c.scene, [](engine::Scene& scene) { scene.CreateObject("Level").AddComponent<LevelManager>(); });
    game::progress::Set(game::keys::CurrentLevel, c.stored);
    ASSERT_TRUE(runtime.LoadScene(c.scene));
    Frames(1);
    ASSERT_NE(LevelManager::level, nullptr);
    EXPECT_EQ(LevelManager::level->uniqueLevelName, c.published);
    EXPECT_EQ(ErrorCount(log), 0);
  }
}

TEST_F(LevelCatalogueTest, EmptyStorePublishesLevelZero) {
  WriteLevel("00_a.json", Level("A", "Scene_A"));
  WriteLevel("01_b.json", Level("B", "Scene_B"));
  // No pick is stored here, unlike in the tests that use PublishWithCurrentLevel, and the result
  // must be the level at index 0.
  Create("Level").AddComponent<LevelManager>();
  ASSERT_NE(LevelManager::level, nullptr);
  EXPECT_EQ(LevelManager::level->uniqueLevelName, "A");
}

TEST_F(LevelCatalogueTest, StoredIndexOutsideTheCatalogueFallsBackToLevelZero) {
  WriteLevel("00_a.json", Level("A", "Scene_A"));
  WriteLevel("01_b.json", Level("B", "Scene_B"));
  // With two levels the valid indices are 0 and 1, so 2 is the first one past the end.
  for (int index : {-1, 2, 99}) {
    SCOPED_TRACE(index);
    LevelManager::level.reset();
    log.Clear();
    PublishWithCurrentLevel(index);
    ASSERT_NE(LevelManager::level, nullptr);
    EXPECT_EQ(LevelManager::level->uniqueLevelName, "A");
    EXPECT_EQ(ErrorsMentioning(log, {"currentLevel", std::to_string(index)}), 1);
  }
}

TEST_F(LevelCatalogueTest, EmptyCatalogueLeavesNoLevelAndIsLogged) {
  // A leftover level makes the test prove that the manager clears it, rather than finding a null
  // that was there already.
  LevelManager::level = std::make_shared<const LevelSO>();  // from an earlier scene
  PublishWithCurrentLevel(0);
  EXPECT_EQ(LevelManager::level, nullptr);
  EXPECT_EQ(ErrorCount(log), 1);
}

TEST_F(LevelCatalogueTest, LevelStaysPublishedAfterItsSceneIsGone) {
  WriteLevel("00_a.json", Level("A", "Scene_A"));
  engine::SceneObject& holder = Create("Level");
  holder.AddComponent<LevelManager>();
  runtime.Destroy(holder);
  // The frame lets the destruction take effect before the level is read again.
  Frames(1);
  ASSERT_NE(LevelManager::level, nullptr);
  EXPECT_EQ(LevelManager::level->uniqueLevelName, "A");
}

// The shipped level files: all readable, names unique, level 0 is the city
// circuit's scene, lap counts in range.
TEST_F(LevelCatalogueTest, ShippedLevelsAreCompleteAndConsistent) {
  runtime.GetResources().SetRoot(content::ResourceRoot());
  // The art has to be registered before the load, because picture names are looked up in the
  // resources and an unknown one is logged as an error.
  content::AddGameArt(runtime);
  auto catalogue = LevelSO::LoadCatalogue();
  ASSERT_GE(catalogue.size(), 3u);
  EXPECT_EQ(ErrorCount(log), 0);
  EXPECT_EQ(catalogue[0]->sceneName, "Drift_City");
  EXPECT_EQ(catalogue[0]->cost, 0);  // level 0 is open without buying
  std::set<std::string> names;
  for (const auto& level : catalogue) {
    SCOPED_TRACE(level->uniqueLevelName);
    EXPECT_FALSE(level->uniqueLevelName.empty());
    // insert reports false in second when the name is already in the set, which exposes a
    // duplicate.
    EXPECT_TRUE(names.insert(level->uniqueLevelName).second);
    EXPECT_FALSE(level->sceneName.empty());
    EXPECT_GE(level->defLapsCount, LevelSO::kMinLaps);
    EXPECT_LE(level->defLapsCount, LevelSO::kMaxLaps);
    EXPECT_GT(level->FirstXP_Prize, level->SecondXP_Prize);
    EXPECT_GT(level->SecondXP_Prize, level->ThirdXP_Prize);
    // Both pictures exist and have pixels to draw.
    ASSERT_TRUE(level->largerImage && level->smallerImage);
    ASSERT_TRUE(level->largerImage->texture && level->smallerImage->texture);
    EXPECT_GT(level->largerImage->texture->Width(), level->smallerImage->texture->Width());
  }
}

// Pictures come from the resources by name, shared between loads; a name the
// resources lack is logged and stays an empty picture.
TEST_F(LevelCatalogueTest, PicturesAreTheResourcesSpritesByName) {
  WriteLevel("00_a.json", Level("A", "Scene_A"));
  WriteLevel("01_b.json", R"({"uniqueLevelName": "B", "sceneName": "S", "pathLength": "1 km", "cost": 1,
    "largerImage": "nope", "smallerImage": "", "defLapsCount": 2, "FirstXP_Prize": 3, "SecondXP_Prize": 2,
    "ThirdXP_Prize": 1})");
  auto catalogue = LevelSO::LoadCatalogue();
  ASSERT_EQ(catalogue.size(), 2u);
  // The unknown name and the empty one end differently: "nope" gives a picture object without a
  // texture, the empty string gives no picture at all, as checked below.
  EXPECT_EQ(ErrorsMentioning(log, {"01_b", "nope"}), 1);
  ASSERT_TRUE(catalogue[0]->largerImage && catalogue[0]->largerImage->texture);
  EXPECT_EQ(catalogue[0]->largerImage->texture->Name(), "a");
  // Compares pointers, so a second load must hand out the same picture object and not an equal
  // copy.
  EXPECT_EQ(catalogue[0]->largerImage, LevelSO::LoadCatalogue()[0]->largerImage);
  ASSERT_TRUE(catalogue[1]->largerImage);
  EXPECT_EQ(catalogue[1]->largerImage->texture, nullptr);
  EXPECT_EQ(catalogue[1]->smallerImage, nullptr);
}

}  // namespace

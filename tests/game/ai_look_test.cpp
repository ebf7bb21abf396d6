/*
 * Checks how AI cars are given a name and a colour when a race starts. The Make helpers build a
 * colour manager, a name list and cars; the first frame then lets the cars take their looks, and
 * the tests read the outcome from the object's name, the lap counter's carColor and the renderer's
 * own material. Colours come through the static RandomColorManager::instance, names from a
 * RandomCarNames list that shrinks as names are handed out, so both have to exist before the frame
 * in which the cars first run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/progression/car_random_color.h"
#include "game/progression/p_deadbody.h"
#include "game/progression/random_car_names.h"
#include "game/progression/random_color_manager.h"
#include "game/race/car_laps.h"
#include "runtime_fixture.h"

namespace {

using engine::Color;
using game::CarRandomColor;
using game::RandomCarNames;
using game::RandomColorManager;

// Part of the message logged when a colour is asked for with no manager present; tests count it or
// check that it is absent.
constexpr const char* kNoInstance = "no random color instance";

class AILook : public testing_support::RuntimeTest {
 protected:
  // One material handed to every body built here. A car has to paint its own copy, so this one
  // must stay white; painting it directly would recolour all the cars at once.
  std::shared_ptr<engine::Material> sharedPaint = engine::Material::Create("Car Paint");

  RandomColorManager& MakeColors(std::vector<Color> colors) {
    engine::Runtime::BuildScope scope(runtime);
    auto& m = Create("Random Colors").AddComponent<RandomColorManager>();
    m.colors = std::move(colors);
    return m;
  }
  // The returned reference lets a test watch the list itself, which loses an entry for each name
  // given out.
  RandomCarNames& MakeNames(std::vector<std::string> names) {
    engine::Runtime::BuildScope scope(runtime);
    auto& n = Create("Car Names").AddComponent<RandomCarNames>();
    n.names = std::move(names);
    return n;
  }
  // An AI car placed in the race scene: lap counter, random look, painted body.
  CarRandomColor& MakeCar(const std::string& name, bool withBody = true, bool lookEnabled = true) {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& car = Create(name);
    car.AddComponent<game::CarLaps>();
    auto& look = car.AddComponent<CarRandomColor>();
    // Set while the build scope is still open, so a car asked for as disabled has not taken a
    // colour by the first frame and can be enabled later.
    look.SetEnabled(lookEnabled);
    if (withBody) {
      engine::SceneObject& shell = Create("Shell", &car.GetTransform());
      engine::SceneObject& body = Create("Body", &shell.GetTransform());
      body.AddComponent<game::p_Deadbody>();
      body.AddComponent<engine::MeshRenderer>().material = sharedPaint;
    }
    return look;
  }
  // Searches down the hierarchy, since the renderer sits two levels below the car, and gives null
  // for a car built without a body.
  static engine::MeshRenderer* Paint(CarRandomColor& car) {
    return car.GetSceneObject().GetComponentInChildren<engine::MeshRenderer>();
  }
  static Color LapColor(CarRandomColor& car) { return car.GetSceneObject().GetComponent<game::CarLaps>()->carColor; }
};

TEST_F(AILook, CarsOfOneRaceNeverShareAName) {
  const std::vector<std::string> pool{"Ayrton", "Nelson", "Emerson", "Rubens"};
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    runtime.GetRandom().Seed(seed);
    // Nothing here removes the cars of earlier seeds, so each pass collects pointers to its own
    // four and compares only those.
    auto& names = MakeNames(pool);
    std::vector<CarRandomColor*> cars;
    for (int i = 0; i < 4; ++i) cars.push_back(&MakeCar("AI Car"));
    Frames(1);
    std::vector<std::string> given;
    for (auto* c : cars) given.push_back(c->GetSceneObject().Name());
    std::sort(given.begin(), given.end());
    auto sortedPool = pool;
    std::sort(sortedPool.begin(), sortedPool.end());
    // Which car gets which name depends on the seed, so both sides are sorted: equal lists mean
    // each name was used exactly once.
    EXPECT_EQ(given, sortedPool) << "seed " << seed;
    EXPECT_TRUE(names.names.empty());
  }
}

TEST_F(AILook, CarsBeyondTheNameListKeepTheirOwnNames) {
  MakeNames({"Ayrton"});
  auto& a = MakeCar("AI 1");
  auto& b = MakeCar("AI 2");
  Frames(1);
  std::set<std::string> names{a.GetSceneObject().Name(), b.GetSceneObject().Name()};
  EXPECT_EQ(names.count("Ayrton"), 1u);
  // Either car may draw the one listed name, so the test only asks that exactly one of the two
  // kept its own.
  EXPECT_TRUE(names.count("AI 1") + names.count("AI 2") == 1u);
}

// A grid larger than the list: the cars beyond it keep their own names, numbered where
// they would repeat, so no two cars of a race share a name.
TEST_F(AILook, CarsBeyondTheNameListAreNumberedWhereTheirNamesRepeat) {
  MakeNames({"Ayrton", "Nelson"});
  std::vector<CarRandomColor*> cars;
  // Five cars share two names, leaving three with their model name. If both Blazes draw from the
  // list, the rest become Kuro, Kuro 2 and Kuro 3, which is why 3 is the highest number accepted
  // below.
  for (const char* model : {"Kuro", "Kuro", "Blaze", "Kuro", "Blaze"}) cars.push_back(&MakeCar(model));
  Frames(1);
  std::set<std::string> given;
  for (auto* c : cars) given.insert(c->GetSceneObject().Name());
  EXPECT_EQ(given.size(), cars.size()) << "no name twice";
  EXPECT_EQ(given.count("Ayrton") + given.count("Nelson"), 2u);
  for (const std::string& name : given) {
    if (name == "Ayrton" || name == "Nelson") continue;
    // Without a space find gives npos and substr returns the whole name, so both "Kuro" and "Kuro
    // 2" yield "Kuro".
    const std::string model = name.substr(0, name.find(' '));
    EXPECT_TRUE(model == "Kuro" || model == "Blaze") << name;
    EXPECT_TRUE(name == model || name == model + " 2" || name == model + " 3") << name;
  }
}

TEST_F(AILook, ColourComesFromTheListAndIsKeptAcrossReEnable) {
  const std::vector<Color> palette{{0.9f, 0.1f, 0.1f}, {0.1f, 0.9f, 0.1f}, {0.1f, 0.1f, 0.9f}};
  auto& manager = MakeColors(palette);
  auto& car = MakeCar("AI Car");
  auto& other = MakeCar("Other Car", true, /*lookEnabled=*/false);  // keeps the shared paint for now
  Frames(1);

  ASSERT_TRUE(car.colSet);
  const Color paint = Paint(car)->OwnMaterial().color;
  EXPECT_NE(std::find(palette.begin(), palette.end(), paint), palette.end());
  EXPECT_EQ(LapColor(car), paint);
  EXPECT_EQ(sharedPaint->color, Color::White()) << "only the car's own material copy is painted";

  // Whatever the list offers now, a re-enabled car keeps its colour.
  manager.colors = {Color(1.0f, 0.0f, 1.0f)};
  // Switches the look off and on in both ways, through the component and through the whole object.
  // The list now holds only magenta, which is not in the palette, so a second draw would show up
  // at once.
  car.SetEnabled(false);
  car.SetEnabled(true);
  car.GetSceneObject().SetActive(false);
  car.GetSceneObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(Paint(car)->OwnMaterial().color, paint);
  EXPECT_EQ(LapColor(car), paint);

  // A car enabled for the first time draws from the list as it is now.
  other.SetEnabled(true);
  // No frame runs between enabling and this check: the colour has to be drawn and painted during
  // SetEnabled itself.
  EXPECT_EQ(Paint(other)->OwnMaterial().color, Color(1.0f, 0.0f, 1.0f));
  EXPECT_EQ(Paint(car)->OwnMaterial().color, paint);
  EXPECT_EQ(sharedPaint->color, Color::White());
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, kNoInstance));
}

TEST_F(AILook, WithoutAManagerEachCarLogsAndGetsAColourOfPointOneToOne) {
  std::vector<CarRandomColor*> cars;
  // Cars 0, 5, 10 and 15 have no body. They still have to log and store a lap colour, which is why
  // the count below is 20 and not 16.
  for (int i = 0; i < 20; ++i) cars.push_back(&MakeCar("AI Car", /*withBody=*/i % 5 != 0));
  Frames(1);
  EXPECT_EQ(log.Count(kNoInstance), 20);
  std::set<float> reds;
  for (auto* car : cars) {
    const Color c = LapColor(*car);
    for (float channel : {c.r, c.g, c.b}) {
      EXPECT_GE(channel, 0.1f);
      EXPECT_LE(channel, 1.0f);
    }
    EXPECT_EQ(c.a, 1.0f);
    if (auto* paint = Paint(*car)) {
      EXPECT_EQ(paint->OwnMaterial().color, c);
    }
    // Collects distinct red values; one fixed fallback colour would leave a single entry in the
    // set.
    reds.insert(c.r);
  }
  EXPECT_GT(reds.size(), 10u) << "colours are drawn, not fixed";
}

TEST_F(AILook, NoInstanceColourIsDrawnRedThenGreenThenBlue) {
  runtime.GetRandom().Seed(77);
  engine::Random expected(77);
  // A second generator with the same seed replays the draws. Declarators are evaluated left to
  // right, which fixes the order as red, green, blue; passing the three calls straight to a
  // constructor with parentheses would leave it open.
  const float r = expected.Range(0.1f, 1.0f), g = expected.Range(0.1f, 1.0f), b = expected.Range(0.1f, 1.0f);
  const Color c = RandomColorManager::getRandomColor();
  EXPECT_EQ(c, Color(r, g, b, 1.0f));
}

TEST_F(AILook, RandomColourDrawsEveryEntryOfTheList) {
  const std::vector<Color> palette{Color::Red(), Color::Green(), Color::Blue()};
  MakeColors(palette);
  std::set<int> seen;
  // With even draws, the chance that 300 of them miss one of three entries is about (2/3)^300, so
  // a failure here points to an entry that cannot be reached.
  for (int i = 0; i < 300; ++i) {
    const Color c = RandomColorManager::getRandomColor();
    auto it = std::find(palette.begin(), palette.end(), c);
    ASSERT_NE(it, palette.end());
    seen.insert(static_cast<int>(it - palette.begin()));
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AILook, AnEmptyListStillGivesAColour) {
  // The manager exists but has nothing to offer, so the colour falls in the same 0.1 to 1 range as
  // without a manager, yet no error may be logged.
  MakeColors({});
  const Color c = RandomColorManager::getRandomColor();
  EXPECT_GE(std::min({c.r, c.g, c.b}), 0.1f);
  EXPECT_LE(std::max({c.r, c.g, c.b}), 1.0f);
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, kNoInstance));
}

// One manager per process: it survives loads, and the copy in the next scene removes itself.
TEST_F(AILook, FirstManagerSurvivesLoadsAndLaterCopiesRemoveThemselves) {
  runtime.AddScene("Track A", [](engine::Scene& s) {
    s.CreateObject("Random Colors").AddComponent<RandomColorManager>().colors = {Color::Red()};
  });
  runtime.AddScene("Track B", [](engine::Scene& s) {
    s.CreateObject("Random Colors").AddComponent<RandomColorManager>().colors = {Color::Blue()};
    engine::SceneObject& car = s.CreateObject("AI Car");
    car.AddComponent<game::CarLaps>();
    car.AddComponent<CarRandomColor>();
  });
  runtime.LoadScene("Track A");
  Frames(1);
  RandomColorManager* first = RandomColorManager::instance.Get();
  ASSERT_NE(first, nullptr);
  // Survival comes from moving the manager's object to the persistent scene, which loading another
  // track does not empty.
  EXPECT_EQ(&first->GetSceneObject().GetScene(), &runtime.PersistentScene());

  runtime.LoadScene("Track B");
  Frames(1);
  EXPECT_EQ(RandomColorManager::instance.Get(), first);
  // Both searches gather into one vector, so a size of one proves that Track B's own manager is
  // gone and that no second one was kept alongside the first.
  std::vector<RandomColorManager*> managers;
  runtime.ActiveScene().FindObjectsOfType(managers, true);
  runtime.PersistentScene().FindObjectsOfType(managers, true);
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(first->colors, (std::vector<Color>{Color::Red()}));
  auto* car = runtime.ActiveScene().FindActive("AI Car");
  ASSERT_NE(car, nullptr);
  // Track B's manager offers only blue, so red shows that its car drew from the manager that came
  // from Track A.
  EXPECT_EQ(car->GetComponent<game::CarLaps>()->carColor, Color::Red());
}

}  // namespace

// The own car's data file: the shipped set-up reads clean, and a missing file,
// a file that is not an object or a bad field logs one line and keeps the default.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/cars/own_car.h"
#include "content/resource_root.h"
#include "runtime_fixture.h"

namespace {

// Tests content::LoadOwnCar against the shipped car file and against damaged copies of it. The
// fixture points the runtime at the shipped resources; the second test then moves the root to a
// temporary folder, where it writes one variant after another under the same name. Each variant is
// judged by its log line and by which values fall back to those of a default-constructed
// OwnCarSetup.
class OwnCarFileTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override { runtime.GetResources().SetRoot(content::ResourceRoot()); }
};

TEST_F(OwnCarFileTest, ShippedSetUpReadsWithoutComplaint) {
  content::OwnCarSetup desc = content::LoadOwnCar("own_car");
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(desc.gearRatios.size(), 6u);
  EXPECT_GE(desc.torqueCurve.size(), 2u);
  EXPECT_TRUE(desc.tractionControl);
  EXPECT_GT(desc.topSpeed, 0.0f);
}

TEST_F(OwnCarFileTest, BadFilesAndFieldsKeepTheDefaults) {
  std::ifstream shipped(content::ResourceRoot() / "cars" / "own_car.json");
  std::stringstream text;
  text << shipped.rdbuf();
  // The shipped file is the base of every case, so a case has exactly one bad field and must log
  // exactly one line.
  const nlohmann::json good = nlohmann::json::parse(text.str());

  testing_support::TempDir dir;
  // Opening an ofstream does not create missing folders, so cars has to exist before the first
  // write.
  std::filesystem::create_directories(dir.Path() / "cars");
  runtime.GetResources().SetRoot(dir.Path());
  const content::OwnCarSetup defaults;
  struct Case {
    const char* field;
    nlohmann::json value;  // null: the field is left out
    const char* why;
  };
  const Case cases[] = {
      {"mass", -5, "is not a positive number"},
      {"diffRatio", nullptr, "is not a positive number"},
      {"maximumTurn", 12.5, "is not a positive whole number"},
      {"tractionControl", "yes", "is not true or false"},
      {"gearRatios", {2.3, 1.7, 1.2, 1.0}, "is not a list of at least 6 positive ratios"},
      {"gearRatios", {2.3, 1.7, 1.2, 1.0, 0.8, -0.5}, "is not a list of at least 6 positive ratios"},
      {"torqueCurve", {{1000, 200}, {2000}}, "is not a list of at least 2 [rpm, torque] pairs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    nlohmann::json doc = good;
    // A field left out gets the same complaint as one with a bad value, as the diffRatio case
    // shows.
    if (c.value.is_null()) doc.erase(c.field);
    else doc[c.field] = c.value;
    std::ofstream(dir.File("cars/t.json")) << doc.dump();
    log.Clear();
    content::OwnCarSetup desc = content::LoadOwnCar("t");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("Car file cars/t.json: field ") + c.field + " " +
                                                          c.why + ", using its default"));
    EXPECT_EQ(log.Lines().size(), 1u);
    // One bad field must not discard the others: mass falls back only in its own case and
    // otherwise keeps the shipped value.
    EXPECT_EQ(desc.mass, std::string(c.field) == "mass" ? defaults.mass : good["mass"].get<float>());
    // Holds in both gearRatios cases because the default list also has six entries; accepting the
    // short list would give 4.
    EXPECT_EQ(desc.gearRatios.size(), 6u);
    // Checked in every case, not just the maximumTurn one, so the shipped value has to equal the
    // built-in default; changing one means changing the other.
    EXPECT_EQ(desc.maximumTurn, defaults.maximumTurn);
    EXPECT_EQ(desc.torqueCurve.size(), std::string(c.field) == "torqueCurve" ? defaults.torqueCurve.size()
                                                                              : good["torqueCurve"].size());
  }

  // Well-formed JSON, but an array at the top level, so this reaches the object check and not a
  // parse error.
  std::ofstream(dir.File("cars/t.json")) << "[1, 2]";
  log.Clear();
  content::LoadOwnCar("t");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Car file cars/t.json is not a JSON object, using the built-in set-up"));
  log.Clear();
  content::OwnCarSetup missing = content::LoadOwnCar("none");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Car file cars/none.json is missing, using the built-in set-up"));
  EXPECT_EQ(missing.topSpeed, defaults.topSpeed);
}

}  // namespace

// A race recorded with `drift race --record` and run again from its record: the same
// rows, times and points to the bit, on a scratch store, whatever options made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "content/play/race_record.h"
#include "content/play/race_runner.h"
#include "engine/input/input.h"
#include "game/menus/back_key.h"
#include "engine/store/store.h"
#include "game/state/progress_keys.h"
#include "game_fixture.h"
#include "runtime_fixture.h"
#include "tools/alloc_counter/alloc_counter.h"
#include "tests/content/race_compare.h"

namespace {

using content::RaceRecord;
using testing_support::ExpectSameRace;
using content::RaceResult;

class RaceReplay : public ::testing::Test {
 protected:
  engine::Log::Capture log;
  testing_support::TempDir dir;

  RaceResult Race(const content::RaceOptions& options) { return testing_support::RaceOrFail(options); }
  RaceRecord Load(const std::string& path) {
    std::string error;
    auto record = RaceRecord::Load(path, error);
    EXPECT_TRUE(record) << error;
    return record.value_or(RaceRecord{});
  }
};

// Two laps of the city on the defaults (a race that scores drift points), and the drift
// course with options of its own, both on a player with a balance and a drift total.
TEST_F(RaceReplay, ALapRaceReplaysToTheSameRowsTimesAndPoints) {
  struct Case {
    const char* what;
    int level;
    int laps;
    uint64_t seed;
    int aiCars;
    const char* difficulty;
    bool spawner;
    bool waitForAll;
  } cases[] = {{"city, defaults", 0, 2, 1, 3, "", true, false},
               {"harbour, one hard rival", 1, 1, 8, 1, "hard", false, false},
               {"city, every car through", 0, 1, 5, 3, "", true, true}};
  int driftPoints = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string store = dir.File(std::string("p") + std::to_string(c.level) + ".db");
    {
      engine::Store seed(store);
      seed.SetInt(game::keys::LevelBought(c.level == 1 ? "Harbour Run" : "City Circuit"), 1);
      seed.SetInt("Cash", 5000);
      seed.SetInt("TotalScores", 12345);
    }
    content::RaceOptions options;
    options.storePath = store;
    options.lap.level = c.level;
    options.laps = c.laps;
    options.seed = c.seed;
    options.lap.aiCars = c.aiCars;
    options.lap.difficulty = c.difficulty;
    options.lap.offroadSpawner = c.spawner;
    options.lap.waitForAll = c.waitForAll;
    options.record = dir.File(std::string("r") + std::to_string(c.level) + ".rec");
    RaceResult recorded = Race(options);
    ASSERT_TRUE(recorded.finished);
    driftPoints += recorded.lap.driftPoints;
    const int cashAfter = engine::Store(store).GetInt("Cash");

    RaceRecord record = Load(options.record);
    EXPECT_EQ(record.frameDeltas.size(), static_cast<size_t>(recorded.frames) + 1) << "every frame, the first included";
    RaceResult replayed = Race(content::ReplayOptions(record));
    ExpectSameRace(recorded, replayed);
    if (c.waitForAll) {
      for (const auto& row : replayed.lap.rows) EXPECT_TRUE(row.finishTime) << row.driver << " was not raced to the line";
    }
    EXPECT_TRUE(replayed.scratch);
    EXPECT_EQ(engine::Store(store).GetInt("Cash"), cashAfter) << "a replay leaves the player's progress alone";
  }
  EXPECT_GT(driftPoints, 0) << "no race here scored drift points, so their replay went unchecked";
}

// A person's race as `play --level 0 --record --telemetry` runs it: hands from the
// input axes, frames of uneven real length as a window gives them, the pause menu
// opened and closed mid-race. Its replay writes the same telemetry to the byte, the
// paused stretch included.
TEST_F(RaceReplay, APersonsRaceWithAPauseReplaysToTheSameTelemetry) {
  content::RaceOptions options = testing_support::OneLapRace(0, 3, dir.File("person.db"));
  options.record = dir.File("person.rec");
  options.telemetry = dir.File("person.csv");
  int pausedFrames = 0;
  {
    std::string error;
    engine::Runtime runtime(content::OpenProgressStore(options.storePath, error));
    content::PrepareGame(runtime);
    auto start = content::StartRace(runtime, options, error);
    ASSERT_TRUE(start) << error;
    ASSERT_TRUE(content::race_frames::StartRecording(runtime, options.record, content::RecordHeaderOf(options, &*start),
                                                     error))
        << error;
    ASSERT_TRUE(content::OpenTelemetry(runtime, options, error)) << error;
    auto& input = runtime.Service<engine::Input>();
    const float deltas[] = {1 / 60.0f, 1 / 45.0f, 1 / 30.0f, 1 / 60.0f};
    for (int i = 0; i < 900; ++i) {
      input.SetAxis("Vertical", 1.0f);
      input.SetAxis("Horizontal", 0.3f * std::sin(0.02f * static_cast<float>(i)));
      input.SetAxis("Jump", (i / 60) % 5 == 4 ? 1.0f : 0.0f);
      if (i == 400 || i == 520) {
        ASSERT_TRUE(game::BackKey::GoBack(runtime)) << "the pause button, frame " << i;
      }
      runtime.Frame(deltas[i % 4]);
      pausedFrames += runtime.GetTime().frameTimeScale == 0.0f;
    }
    EXPECT_TRUE(content::CloseRaceFiles(runtime));
  }
  ASSERT_GE(pausedFrames, 100);
  const RaceRecord record = Load(options.record);
  EXPECT_EQ(std::count(record.frameScales.begin(), record.frameScales.end(), 0.0f), pausedFrames);
  content::RaceOptions replay = content::ReplayOptions(record);
  replay.telemetry = dir.File("replay.csv");
  Race(replay);
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string person = read(options.telemetry);
  ASSERT_GT(std::count(person.begin(), person.end(), '\n'), 1000) << "the person's race has its telemetry";
  EXPECT_TRUE(person == read(replay.telemetry)) << "the replay left the person's race";
}

TEST_F(RaceReplay, TheOwnRaceReplaysToTheSameCars) {
  content::RaceOptions options;
  options.kind = content::RaceKind::OwnRace;
  options.laps = 1;
  options.seed = 6;
  options.storePath = dir.File("own.db");
  options.progressEvery = 0.0f;
  options.record = dir.File("own.rec");
  std::ostringstream progress;
  std::string error;
  auto recorded = content::RunRace(options, progress, error);
  ASSERT_TRUE(recorded) << error;
  ASSERT_TRUE(recorded->finished);

  RaceRecord record = Load(options.record);
  EXPECT_EQ(record.header.kind, content::RaceKind::OwnRace);
  content::RaceOptions again = content::ReplayOptions(record);
  again.progressEvery = 0.0f;
  auto replayed = content::RunRace(again, progress, error);
  ASSERT_TRUE(replayed) << error;
  ExpectSameRace(*recorded, *replayed);
}

// Replayed with nothing but the file, each record races its own grid and seed.
TEST_F(RaceReplay, TheHeaderDrivesTheRace) {
  content::RaceOptions full, small;
  full.storePath = small.storePath = dir.File("p.db");
  full.laps = small.laps = 1;
  full.seed = small.seed = 5;
  full.record = dir.File("full.rec");
  small.lap.aiCars = 1;
  small.lap.offroadSpawner = false;
  small.lap.difficulty = "easy";
  small.lap.character = "Viper";
  small.record = dir.File("small.rec");
  RaceResult fullRace = Race(full), smallRace = Race(small);
  ASSERT_EQ(fullRace.lap.rows.size(), 5u);
  ASSERT_EQ(smallRace.lap.rows.size(), 2u);

  RaceRecord fullRecord = Load(full.record), smallRecord = Load(small.record);
  const content::RaceOptions o = content::ReplayOptions(smallRecord);
  EXPECT_EQ(o.lap.aiCars, 1);
  EXPECT_FALSE(o.lap.offroadSpawner);
  EXPECT_EQ(o.lap.difficulty, "easy");
  EXPECT_EQ(o.lap.character, "Viper");
  EXPECT_EQ(o.seed, 5u);
  EXPECT_EQ(o.laps, 1);
  ExpectSameRace(Race(content::ReplayOptions(fullRecord)), fullRace);
  ExpectSameRace(Race(content::ReplayOptions(smallRecord)), smallRace);
}

// The recorder on its own: the header round trip, every frame's step, the hands of
// every physics step (a long frame runs several), the buttons.
TEST(RaceRecordFile, KeepsTheHeaderEveryFrameStepAndEveryPhysicsStepsHands) {
  testing_support::TempDir dir;
  content::RaceRecordHeader h;
  h.kind = content::RaceKind::Lap;
  h.level = 2;
  h.levelName = "Red Canyon";
  h.laps = 3;
  // Wider than 32 bits, so a seed cut to a smaller type on its way through the file would show.
  // The negative cash below does the same for a lost sign.
  h.seed = 0x123456789abcdefull;
  h.aiCars = 63;
  h.difficulty = "expert";
  h.character = "Viper";
  h.offroadSpawner = false;
  h.startCash = -7;
  h.startScores = 99;
  const std::string path = dir.File("a.rec");
  {
    engine::Runtime runtime;
    auto& recorder = runtime.Service<content::RaceRecorder>();
    ASSERT_TRUE(recorder.Open(path, h));
    auto& input = runtime.Service<engine::Input>();
    // Axes keep their value between frames, so these two settings have to show up in every
    // recorded step.
    input.SetAxis("Vertical", 0.75f);
    input.SetAxis("Horizontal", -0.25f);
    runtime.Frame(0.01f);  // no physics step yet
    input.PressButton("Jump");
    input.SetAxis("Jump", 1.0f);
    // Marked before the frame, so the first physics step of that frame takes the mark and the
    // steps after it do not.
    recorder.MarkBackOnRoute();
    runtime.Frame(0.07f);  // three steps
    // Close must succeed before the file is loaded, as a record without its ending is refused as
    // cut short.
    ASSERT_TRUE(recorder.Close());
  }
  std::string error;
  auto record = RaceRecord::Load(path, error);
  ASSERT_TRUE(record) << error;
  const content::RaceRecordHeader& r = record->header;
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(r.levelName, "Red Canyon");
  EXPECT_EQ(r.laps, 3);
  EXPECT_EQ(r.seed, h.seed);
  EXPECT_EQ(r.aiCars, 63);
  EXPECT_EQ(r.difficulty, "expert");
  EXPECT_EQ(r.character, "Viper");
  EXPECT_FALSE(r.offroadSpawner);
  EXPECT_EQ(r.startCash, -7);
  EXPECT_EQ(r.startScores, 99);
  EXPECT_EQ(r.fixedStep, 0.02f);
  EXPECT_EQ(record->frameDeltas, (std::vector<float>{0.01f, 0.07f}));
  // The first frame's 0.01 s is less than one step of 0.02 s and is carried over. With the second
  // frame's 0.07 s it makes 0.08 s, which is four steps.
  EXPECT_EQ(record->frameSteps, (std::vector<std::uint32_t>{0, 4}));
  ASSERT_EQ(record->steps.size(), 4u);
  using Step = content::RecordedStep;
  // The buttons are bit flags, so one step can hold the jump and the reset together.
  EXPECT_EQ(record->steps[0].buttons, Step::kJumpButton | Step::kBackOnRoute);
  EXPECT_EQ(record->steps[1].buttons, Step::kJumpButton) << "the reset belongs to one step only";
  for (const Step& s : record->steps) {
    EXPECT_EQ(s.vertical, 0.75f);
    EXPECT_EQ(s.horizontal, -0.25f);
    EXPECT_EQ(s.jump, 1.0f);
  }
}

// Reads the Jump button at every physics step, after the playback has set the hands.
class JumpProbe : public engine::Component {
 public:
  std::vector<bool> held;
  void OnPhysicsStep() override { held.push_back(GetRuntime().Service<engine::Input>().GetButton("Jump")); }
};

// The Jump button as it was held frame by frame (two physics steps each) comes back
// the same in a replay: pressed where it was pressed, released where it was released.
TEST(RaceRecordFile, TheJumpButtonReplaysPressedAndReleasedAsRecorded) {
  const std::vector<std::vector<bool>> cases = {{true, false}, {false, true, false}, {true, true, false, true}};
  for (const auto& frames : cases) {
    SCOPED_TRACE(testing::PrintToString(frames));
    testing_support::TempDir dir;
    const std::string path = dir.File("jump.rec");
    {
      engine::Runtime runtime;
      ASSERT_TRUE(runtime.Service<content::RaceRecorder>().Open(path, {}));
      auto& input = runtime.Service<engine::Input>();
      for (bool pressed : frames) {
        if (pressed) input.PressButton("Jump");
        else input.ReleaseButton("Jump");
        runtime.Frame(0.04f);
      }
      ASSERT_TRUE(runtime.Service<content::RaceRecorder>().Close());
    }
    std::string error;
    auto record = RaceRecord::Load(path, error);
    ASSERT_TRUE(record) << error;
    engine::Runtime runtime;
    engine::SceneObject& driver = runtime.CreateObject("Playback");
    auto& playback = driver.AddComponent<content::RacePlayback>();
    playback.record = &*record;
    auto& probe = driver.AddComponent<JumpProbe>();
    runtime.Service<engine::Input>().PressButton("Jump");  // held before the replay starts
    while (auto step = playback.NextFrame()) runtime.Frame(*step);
    std::vector<bool> expected;
    for (bool pressed : frames) expected.insert(expected.end(), {pressed, pressed});
    EXPECT_EQ(probe.held, expected);
  }
}

TEST(RaceRecordFile, RecordingAFrameAllocatesNothing) {
  testing_support::TempDir dir;
  engine::Runtime runtime;
  auto& recorder = runtime.Service<content::RaceRecorder>();
  ASSERT_TRUE(recorder.Open(dir.File("a.rec"), content::RaceRecordHeader{}));
  auto& input = runtime.Service<engine::Input>();
  input.SetAxis("Vertical", 1.0f);
  input.SetAxis("Horizontal", 0.5f);
  input.SetAxis("Jump", 0.0f);
  // The axes are set and one whole frame is run before counting starts, so allocations made on
  // first use are left out.
  runtime.Frame(1.0f / 60.0f);
  const long before = alloc_counter::Count();
  for (int i = 0; i < 6000; ++i) {  // more than the stream buffer holds: it is written out on the way
    // The recorder's hooks are called directly, not through runtime.Frame, so the count covers the
    // recorder and nothing else in the frame.
    recorder.OnPhysicsStep(0.02f);
    recorder.MarkBackOnRoute();
    recorder.OnEndFrame();
  }
  EXPECT_EQ(alloc_counter::Count() - before, 0);
  EXPECT_TRUE(recorder.Close());
}

// Anything but a whole record of this version is refused with one line that names
// the file, and nothing is raced.
TEST(RaceRecordFile, ADamagedOrForeignFileIsRefusedInOneLine) {
  testing_support::TempDir dir;
  const std::string good = dir.File("good.rec");
  {
    engine::Runtime runtime;
    auto& recorder = runtime.Service<content::RaceRecorder>();
    ASSERT_TRUE(recorder.Open(good, content::RaceRecordHeader{}));
    for (int i = 0; i < 30; ++i) runtime.Frame(1.0f / 60.0f);
    ASSERT_TRUE(recorder.Close());
  }
  std::ifstream in(good, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string flipped = bytes, otherVersion = bytes, otherBuild = bytes;
  flipped[bytes.size() / 2] ^= 0x10;
  otherVersion[8] = 7;
  // The header's race flags, after its fixed fields and three empty texts: the bit
  // saying which kind of build made the record, turned to the other kind.
  constexpr size_t kFlags = 8 + 4 + 1 + 4 + 2 + 4 + 8 + 4 + 2 + 2 + 1 + 4 + 4 + 4;
  otherBuild[kFlags] ^= 2;
  struct Case {
    const char* what;
    std::string content;
    const char* says;
  } cases[] = {
      {"empty", "", "is not a race record"},
      {"telemetry", "time,car,player\n0.02,You,1\n", "is not a race record"},
      {"cut in the header", bytes.substr(0, 20), "is cut short"},
      {"cut in the frames", bytes.substr(0, bytes.size() / 2), "is cut short"},
      {"without its checksum", bytes.substr(0, bytes.size() - 2), "is cut short"},
      {"a flipped byte", flipped, "is damaged"},
      {"another version", otherVersion, "version 7"},
      {"bytes after the end", bytes + "x", "after its end"},
      {"made by the other kind of build", otherBuild, "races again only on the kind of build that made it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("bad.rec");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
    std::string error;
    EXPECT_FALSE(RaceRecord::Load(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  std::string error;
  EXPECT_FALSE(RaceRecord::Load(dir.File("missing.rec"), error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace

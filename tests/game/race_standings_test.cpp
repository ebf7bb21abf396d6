// Live standings of the race manager: ranking pass, labels, lap and position texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "race_fixture.h"

namespace {

using game::CarLaps;
using game::LapsManager;
using race_test::RaceTest;
using Names = std::vector<std::string>;

const engine::Color kWhite = engine::Color::White();
const engine::Color kGrey{0.4f, 0.4f, 0.4f, 1.0f};
const engine::Color kPlayerPaint{0.1f, 0.8f, 0.3f, 1.0f};

class RaceStandingsTest : public RaceTest {
 protected:
  // These two fields decide the order: a higher lap leads, and within one lap a higher waypoint
  // leads, so lap 1 waypoint 0 is ahead of lap 0 waypoint 2.
  static void At(CarLaps& car, int lap, int waypoint) {
    car.currentLap = lap;
    car.currentWaypoint = waypoint;
  }
};

TEST_F(RaceStandingsTest, ThreeRacingCarsAreShownInListOrderWithThePlayerInItsColour) {
  LapsManager& m = MakeManager(3, 3);
  MakeCar("Alpha", false);
  MakeCar("Player", true, kPlayerPaint);
  MakeCar("Charlie", false);
  Frames(2);
  EXPECT_EQ(LabelTexts(m), (Names{"1st Alpha", "2nd YOU", "3rd Charlie"}));
  EXPECT_EQ(m.leaderBoardPositions[0]->color, kWhite);
  EXPECT_EQ(m.leaderBoardPositions[1]->color, kPlayerPaint);
  EXPECT_EQ(m.leaderBoardPositions[2]->color, kWhite);
  EXPECT_EQ(m.lapsText->text, "LAP 1/3");
  EXPECT_EQ(m.positionText->text, "POS 2/3");
}

TEST_F(RaceStandingsTest, FinishedCarsLeadInGreyAndCountInThePosition) {
  LapsManager& m = MakeManager(4, 2);
  auto course = MakeCourse(3);
  CarLaps& winner = MakeCar("Winner", false);
  MakeCar("Bravo", false);
  CarLaps& player = MakeCar("Player", true, kPlayerPaint);
  CarLaps& delta = MakeCar("Delta", false);
  Frames(1);
  OnLastStretch(winner, 2, 2);
  // Crossing the first course point from the last stretch completes the race for this car, which
  // moves it from the racing list to finishedCars.
  Cross(winner, *course[0]);
  ASSERT_EQ(m.finishedCars.size(), 1u);
  Frames(2);
  EXPECT_EQ(LabelTexts(m), (Names{"1st Winner", "2nd Bravo", "3rd YOU", "4th Delta"}));
  // The place is the number of finished cars plus the player's index among the racing cars plus
  // one: 1 + 1 + 1 = 3.
  EXPECT_EQ(m.positionText->text, "POS 3/4");

  At(delta, 0, 2);  // Delta climbs past both in one frame
  Frames(1);
  // Winner is absent because this list holds the cars still racing, yet it counts in the place: 1
  // + 2 + 1 = 4.
  EXPECT_EQ(CarNames(m), (Names{"Delta", "Bravo", "Player"}));
  EXPECT_EQ(m.positionText->text, "POS 4/4");

  At(player, 1, 0);  // crossed the line: leads every car of the previous lap
  Frames(2);
  EXPECT_EQ(m.positionText->text, "POS 2/4");
  EXPECT_EQ(LabelTexts(m), (Names{"1st Winner", "2nd YOU", "3rd Delta", "4th Bravo"}));
  EXPECT_EQ(m.leaderBoardPositions[0]->color, kGrey);
  EXPECT_EQ(m.leaderBoardPositions[1]->color, kPlayerPaint);
  EXPECT_EQ(m.leaderBoardPositions[2]->color, kWhite);
  EXPECT_EQ(m.leaderBoardPositions[3]->color, kWhite);
}

struct LapTextCase {
  int currentLap, lapsCount;
  const char* text;
};

// The expected number is the smaller of currentLap + 1 and lapsCount: lap 4 of 3 gives min(5, 3) =
// 3, and a count of 0 gives min(1, 0) = 0.
const LapTextCase kLapTexts[] = {
    {0, 3, "LAP 1/3"}, {1, 3, "LAP 2/3"}, {2, 3, "LAP 3/3"}, {4, 3, "LAP 3/3"}, {0, 0, "LAP 0/0"}, {0, 1, "LAP 1/1"},
};

TEST_F(RaceStandingsTest, LapTextIsCappedAtTheLapCount) {
  LapsManager& m = MakeManager(1, 0);
  CarLaps& player = MakeCar("Player", true);
  Frames(1);
  for (const auto& c : kLapTexts) {
    SCOPED_TRACE(c.text);
    // The static count is changed after the first frame, because the manager overwrites it from
    // the store when it starts; later frames use what is written here.
    LapsManager::lapsCount = c.lapsCount;
    player.currentLap = c.currentLap;
    Frames(1);
    EXPECT_EQ(m.lapsText->text, c.text);
  }
}

TEST_F(RaceStandingsTest, MissingLapCountInTheStoreReadsAsZero) {
  game::progress::Store().DeleteKey(game::keys::LapsCount.name);
  // A leftover value of 4 gives the check its meaning: the 0 expected below has to come from the
  // store read, not from the static's earlier content.
  LapsManager::lapsCount = 4;
  auto& m = Create("RaceManager").AddComponent<LapsManager>();
  m.lapsText = Label("Laps");
  MakeCar("Player", true);
  Frames(2);
  EXPECT_EQ(LapsManager::lapsCount, 0);
  EXPECT_EQ(m.lapsText->text, "LAP 0/0");
}

// Ties must not swap, and three frames per waypoint would expose a pair that keeps changing
// places.
TEST_F(RaceStandingsTest, EqualLapsAndCheckpointKeepTheListOrder) {
  LapsManager& m = MakeManager(0, 3);
  CarLaps& a = MakeCar("A", false);
  CarLaps& b = MakeCar("B", false);
  Frames(1);
  for (int wp : {1, 2, 3}) {
    At(a, 1, wp);
    At(b, 1, wp);
    Frames(3);
    EXPECT_EQ(CarNames(m), (Names{"A", "B"}));
  }
}

TEST_F(RaceStandingsTest, OvertakenCarDropsOnePlacePerFrameAndOvertakerClimbsAtOnce) {
  LapsManager& m = MakeManager(4, 3);
  CarLaps& a = MakeCar("A", false);
  CarLaps& b = MakeCar("B", false);
  CarLaps& c = MakeCar("C", false);
  CarLaps& d = MakeCar("D", false);
  Frames(1);
  // B, C and D all pass A between two frames.
  At(a, 0, 2);
  At(b, 0, 3);
  At(c, 0, 3);
  At(d, 0, 3);
  Frames(1);
  // The expected orders fit one pass per frame from the back of the list, swapping neighbours when
  // the rear car is ahead. D and C tie, C and B tie, B swaps with A, and A is not compared again
  // until the next frame.
  EXPECT_EQ(CarNames(m), (Names{"B", "A", "C", "D"}));
  Frames(1);
  EXPECT_EQ(CarNames(m), (Names{"B", "C", "A", "D"}));
  Frames(1);
  EXPECT_EQ(CarNames(m), (Names{"B", "C", "D", "A"}));

  // D now passes the three cars listed ahead of it: one frame.
  At(d, 1, 0);
  Frames(1);
  // The same pass carries D along: it swaps with C, then meets B and swaps again, reaching the
  // front in one frame.
  EXPECT_EQ(CarNames(m), (Names{"D", "B", "C", "A"}));
}

TEST_F(RaceStandingsTest, CarMovingUpIsWrittenIntoBothLabelsInTheFrameOfTheSwap) {
  LapsManager& m = MakeManager(2, 3);
  MakeCar("A", false);
  CarLaps& b = MakeCar("B", false);
  Frames(2);
  EXPECT_EQ(LabelTexts(m), (Names{"1st A", "2nd B"}));
  At(b, 0, 2);
  Frames(1);
  // Label 2 is written while B still stands second, then B swaps up and is written into label 1
  // too; A returns in the next frame's pass.
  EXPECT_EQ(LabelTexts(m), (Names{"1st B", "2nd B"}));
  Frames(1);
  EXPECT_EQ(LabelTexts(m), (Names{"1st B", "2nd A"}));
}

TEST_F(RaceStandingsTest, FewerLabelsThanCarsStillRanksEveryCar) {
  LapsManager& m = MakeManager(2, 3);
  MakeCar("A", false);
  MakeCar("B", false);
  CarLaps& player = MakeCar("Player", true);
  Frames(2);
  EXPECT_EQ(LabelTexts(m), (Names{"1st A", "2nd B"}));
  EXPECT_EQ(m.positionText->text, "POS 3/3");
  At(player, 0, 2);
  Frames(1);
  EXPECT_EQ(m.positionText->text, "POS 1/3");
  // The player moves through both labelled rows on its way from third to first, so both show it
  // after this frame.
  EXPECT_EQ(LabelTexts(m), (Names{"1st YOU", "2nd YOU"}));
}

TEST_F(RaceStandingsTest, WithoutAPlayerCarTheLapAndPositionTextsStayAsAuthored) {
  LapsManager& m = MakeManager(2, 3);
  MakeCar("A", false);
  MakeCar("B", false);
  Frames(3);
  EXPECT_EQ(m.lapsText->text, "LAP -");
  EXPECT_EQ(m.positionText->text, "POS -");
}

TEST_F(RaceStandingsTest, StandingsFreezeOnceThePlayerHasFinished) {
  LapsManager& m = MakeManager(3, 1);
  AddFinishScreen(m);
  auto course = MakeCourse(3);
  CarLaps& player = MakeCar("Player", true);
  CarLaps& b = MakeCar("B", false);
  CarLaps& c = MakeCar("C", false);
  Frames(2);
  OnLastStretch(player, 1, 2);
  Cross(player, *course[0]);
  ASSERT_TRUE(m.finished);
  Frames(1);
  // The snapshot follows one more frame, so text changes made in the frame of the finish are
  // already in it.
  const Names labels = LabelTexts(m);
  const std::string lap = m.lapsText->text;
  const std::string position = m.positionText->text;
  const size_t rows = Rows(m).size();

  // C finishes ahead of B, which would put it second in the labels if they were still being
  // updated.
  OnLastStretch(c, 1, 2);
  Cross(c, *course[0]);
  At(b, 0, 2);
  Frames(3);
  EXPECT_EQ(m.finishedCars.size(), 2u);  // the AI car's record is still appended
  EXPECT_EQ(LabelTexts(m), labels);
  EXPECT_EQ(m.lapsText->text, lap);
  EXPECT_EQ(m.positionText->text, position);
  EXPECT_EQ(Rows(m).size(), rows);
}

TEST_F(RaceStandingsTest, DestroyedRacingCarLeavesTheStandings) {
  LapsManager& m = MakeManager(3, 3);
  MakeCar("A", false);
  CarLaps& b = MakeCar("B", false);
  MakeCar("Player", true);
  Frames(2);
  runtime.Destroy(b.GetSceneObject());
  Frames(2);
  // Both the racing list and the car total shrink: the player was third of three and becomes
  // second of two.
  EXPECT_EQ(CarNames(m), (Names{"A", "Player"}));
  EXPECT_EQ(m.positionText->text, "POS 2/2");
}

}  // namespace

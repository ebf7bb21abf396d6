#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "engine/scene/transform.h"
#include "game/race/car_info.h"

namespace engine {
class Animator;
class SceneObject;
class Image;
class Sprite;
class Text;
struct Template;
}  // namespace engine

namespace game {

class CarLaps;
class DriftManager;

// Race manager of a lap race: turns the course waypoints into numbered checkpoints,
// ranks the racing cars every frame until the player finishes, then shows the
// finish screen and pays the place prize.
class LapsManager : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Transform>> waypoints;  // driving order; empty = the AI container's list
  engine::Vec3 colliderSize{50.0f, 45.0f, 1.0f};
  static engine::Handle<LapsManager> instance;
  static int lapsCount;  // 1 before any race manager ran; kept across scenes
  std::vector<engine::Handle<CarLaps>> cars;  // still racing, standings order, index 0 leads
  std::vector<engine::Handle<engine::Text>> leaderBoardPositions;  // label k = place k+1
  engine::Handle<engine::Text> lapsText;
  engine::Handle<engine::Text> positionText;
  engine::Handle<engine::SceneObject> finishMenu;
  engine::Handle<engine::SceneObject> audioTrackRace;
  std::vector<engine::Handle<engine::SceneObject>> toDisable;
  engine::Handle<engine::Transform> holderLeaderboard;
  const engine::Template* leaderboardPositionPrefab = nullptr;
  engine::Handle<engine::Text> playerPos1;
  engine::Handle<engine::Text> playerPos2;
  engine::Handle<engine::Text> totalTrackXP;
  engine::Handle<engine::Text> totalDriftXP;
  engine::Handle<engine::Text> mapName;
  engine::Handle<engine::Text> bonusTxt;
  engine::Handle<engine::Image> trophyImage;
  std::vector<std::shared_ptr<engine::Sprite>> trophyImgs;  // 1st, 2nd, 3rd
  // The race's drift scorer: the finish shows and keeps what this race banked, not the
  // shared balance's change (another copy of the game on the store may bank meanwhile).
  engine::Handle<DriftManager> drift;
  float startTime = 0.0f;
  bool finished = false;
  std::vector<CarInfo> finishedCars;  // finishing order
  std::vector<engine::Handle<engine::Animator>> positionsAnimators;  // rows still to reveal

  static constexpr float kRevealInterval = 0.6f;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  static void RegisterCar(CarLaps& car);
  static void UnregisterCar(CarLaps& car);

  // Finish screen.
  void FinishMenu();
  void NewFinishMenuPosition(const CarInfo& carInfo, int pos);
  void NewFinishMenuPosition(CarLaps& lapsCar, int pos);
  void UpdatePlayerStatsFinish(int pos);
  static std::string serialNum(int n);
  engine::Routine fireAnimators();
  void Restart();
  void Garage();

  // "mm:ss:ms" with at least two digits per group (61.005 s reads 01:01:05).
  static std::string FormatRaceTime(float seconds);

  // One result of the finish screen, made from the race records, not read off its UI.
  struct FinishLine {
    std::string driver;  // "You" for the player
    std::string time;    // as shown: "mm:ss:ms", or "DNF"
    std::optional<float> seconds;  // none for a car still racing
    bool isPlayer = false;
    int entry = -1;  // the car's lap counter's entry number
  };
  static FinishLine LineOf(const CarInfo& carInfo);
  static FinishLine LineOf(const CarLaps& lapsCar);
  // The rows in the finish screen's order: finished cars in finishing order, then the
  // rest. Once the player finished, the rows as the screen showed them then: a car
  // that crosses the line later is still "DNF" here (its record is in finishedCars).
  std::vector<FinishLine> FinishLines() const;

 private:
  void SetUpCheckpoints();
  void WriteLabel(engine::Text& label, std::string_view name, engine::Color color);
  void WriteCounter(engine::Text& label, std::string_view prefix, int value, int total);
  // Fills a result row; null when there is no row template.
  engine::SceneObject* NewRow(int pos, const std::string& driver, const std::string& time, bool isPlayer);

  std::vector<FinishLine> LiveLines() const;

  // Reused by the standings so that a frame builds no new strings.
  std::string labelBuffer_;
  int entries_ = 0;  // cars registered so far
  std::vector<FinishLine> shownLines_;  // the finish screen's rows
};

}  // namespace game

#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class SceneObject;
class Image;
class Material;
class Renderer;
class Slider;
class Sprite;
class Text;
struct Template;
}  // namespace engine

namespace game {

class CarEngine;
class TrackManager;

// Race HUD of a four-car race of our own cars: holds the cars on the grid until
// the start lamps have run, then shows the player's speed, gear, revs, lap and
// place, switches the race cameras and, past the last lap, the final menu.
// Car 0 is the player's; every car carries a TrackManager.
class UiManager : public engine::Component {
 public:
  static constexpr int kCars = 4;

  std::vector<engine::Handle<CarEngine>> car;
  const engine::Template* prefabMenu = nullptr;
  std::vector<engine::Handle<engine::SceneObject>> cameras;
  engine::Handle<engine::SceneObject> finalCam;
  std::vector<engine::Handle<engine::SceneObject>> startLights;  // lamps 0, 1, 2
  engine::Handle<engine::SceneObject> interiorHi;
  engine::Handle<engine::SceneObject> interiorLow;
  engine::Handle<engine::SceneObject> speedometer;
  engine::Handle<engine::SceneObject> btoCams;
  engine::Handle<engine::SceneObject> finalMenu;
  engine::Handle<engine::Text> txtCamName;
  engine::Handle<engine::Text> txtSpeed;
  engine::Handle<engine::Text> txtKm;
  engine::Handle<engine::Text> txtSpeedPainel;
  engine::Handle<engine::Text> txtRPMPainel;
  engine::Handle<engine::Image> imgGear;
  std::vector<std::shared_ptr<engine::Sprite>> sptGear;  // one per gear number 0..5
  engine::Handle<engine::Slider> rpmSlider;
  std::shared_ptr<engine::Material> lightTextureG;
  std::shared_ptr<engine::Material> lightTextureR;
  engine::Handle<engine::Renderer> rendStartLight;
  float waitTime = 2.0f;
  bool running = false;
  engine::Handle<engine::Text> pos1;
  engine::Handle<engine::Text> txtLap;
  engine::Handle<engine::Text> txtFinal;
  int lap = 0;
  int totalLaps = 0;
  int currentActiveCam = 0;
  engine::Handle<engine::SceneObject> instMenuUi;
  std::array<engine::Handle<TrackManager>, kCars> carControl;

  void OnCreate() override;
  void OnFrame() override;

  // The dolly camera has arrived: race view on, and another start-light sequence.
  void IniciaStartGird();
  void NextCamera();
  void Posicao();
  engine::Routine StartWait(float wait);
  engine::Routine Lamp01Wait();
  engine::Routine Lamp02Wait();
  engine::Routine Lamp03Wait();
  void SceneLoad();
  void Quit();

  // "You finished 1st." ... "You finished 4th."; place 1..4.
  static const char* FinalSentence(int place);

 private:
  void StartSequence();
  void ShowSpeed(const CarEngine& player);
  void ReleaseCars();
};

}  // namespace game

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class AudioClip;
class AudioSource;
class SceneObject;
class Material;
}  // namespace engine

namespace game {

class ColorShopButton;

// The paint shop: sells and equips paint colours per car (the selected character),
// writes the equipped colour into the shown car's paint material, and plays the
// shops' four feedback sounds for the other screens.
class ColorShop : public engine::Component {
 public:
  static engine::Handle<ColorShop> instance;  // the shop created last

  std::vector<engine::Handle<ColorShopButton>> colors;  // index = colour id
  engine::Handle<engine::AudioSource> sound;
  std::shared_ptr<engine::AudioClip> clickClip, equipClip, buyClip, cantClip;
  std::shared_ptr<engine::Material> carPaint;  // of the car now shown

  void OnCreate() override;
  void OnFirstFrame() override;

  // The character store shows `car`; `unlocked` whether that car is owned.
  void OnCar(engine::SceneObject& car, bool unlocked);
  void OnClick(int col);
  void UpdateUI();
  void UpdateRandomColors();
  // False when the balance no longer holds the price (nothing was saved).
  bool BuyColor(int col);
  void EquipColor(int col);

  bool isBoughtColor(int col) const;
  // "Equip" + car name, as stored.
  int equipedColor() const;
  // "r_Chatacter_Selected".
  std::string currentCarName() const;

  void ClickSound();
  void EquipSound();
  void BuySound();
  void CantSound();

 private:
  void CollectButtons();
  ColorShopButton* Button(int col) const;
  // The equipped id when it names a button; otherwise colour 0, with a logged error.
  int ShownColor() const;
  void Play(const std::shared_ptr<engine::AudioClip>& clip);
};

}  // namespace game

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

  // Index = colour id (the button's col, given by whoever builds the shop); null where
  // the colour list has no such id (a bad entry of the file keeps its id unsold).
  std::vector<engine::Handle<ColorShopButton>> colors;
  static constexpr int kColorsPerPage = 12;  // what the grid shows at once
  engine::Handle<engine::SceneObject> previousPage, nextPage;  // shown when there is more than one page
  engine::Handle<engine::AudioSource> sound;
  std::shared_ptr<engine::AudioClip> clickClip, equipClip, buyClip, cantClip;
  std::shared_ptr<engine::Material> carPaint;  // of the car now shown

  void OnCreate() override;
  void OnFirstFrame() override;

  // The character store shows `car`; `unlocked` whether that car is owned.
  void OnCar(engine::SceneObject& car, bool unlocked);
  void OnClick(int col);
  void UpdateUI();
  // Pages of kColorsPerPage buttons in colour id order; turning past the last comes back to the first.
  int Pages() const;
  int Page() const { return page_; }
  void TurnPage(int by);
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
  void ShowPage(int page);
  ColorShopButton* Button(int col) const;
  // The equipped id when it names a button; otherwise colour 0, with a logged error.
  int ShownColor() const;
  void Play(const std::shared_ptr<engine::AudioClip>& clip);

  int page_ = 0;
  int buttons_ = 0;  // buttons collected
};

}  // namespace game

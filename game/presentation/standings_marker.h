#pragma once
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

// A bar behind the player's row of the live standings (the row reading "YOU"), light
// behind a dark car colour and dark behind a light one, so the row reads whatever the
// paint. Hidden while no row is the player's.
class StandingsMarker : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Text>> rows;
  engine::Handle<engine::Image> bar;

  void OnFrame() override;
};

}  // namespace game

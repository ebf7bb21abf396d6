#pragma once
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A text label; richText labels may hold <b>, <color=...> tags for the frontend.
// Labels do not take pointer events unless raycastTarget is set.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 14;
  bool richText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
};

}  // namespace engine

#pragma once
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/ui/event.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

// A choice among option texts. Value() is kept in 0..options-1 (0 with no options).
class Dropdown : public Selectable {
 public:
  Event<int> onValueChanged;  // only when the value changes
  Handle<Text> captionText;   // shows the chosen option, if set

  const std::vector<std::string>& Options() const { return options_; }
  void AddOptions(const std::vector<std::string>& options);
  // Empties the list; the value goes to 0 without an event.
  void ClearOptions();

  int Value() const { return value_; }
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  // Text of the chosen option ("" with no options).
  const std::string& CaptionText() const;
  void RefreshShownValue();

 private:
  int Fit(int v) const;
  void Set(int v, bool notify);
  std::vector<std::string> options_;
  int value_ = 0;
};

}  // namespace engine

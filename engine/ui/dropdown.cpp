/*
 * Keeps the chosen index inside the option list and copies the matching text into the caption
 * widget after each change; events come only from Set.
 */
#include "engine/ui/dropdown.h"

#include "engine/core/math.h"

namespace engine {

void Dropdown::AddOptions(const std::vector<std::string>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

int Dropdown::Fit(int v) const {
  if (options_.empty()) return 0;
  return Clamp(v, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::Set(int v, bool notify) {
  int fitted = Fit(v);
  // Compared after clamping: with three options and value 2, setting 9 fits to 2, so no event
  // fires.
  if (fitted == value_) return;
  value_ = fitted;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

const std::string& Dropdown::CaptionText() const {
  static const std::string empty;
  return options_.empty() ? empty : options_[static_cast<size_t>(Fit(value_))];
}

void Dropdown::RefreshShownValue() {
  if (captionText) captionText->text = CaptionText();
}

}  // namespace engine

#pragma once
#include "engine/ui/event.h"
#include "engine/ui/selectable.h"

namespace engine {

// A value in minValue..maxValue. Value() always reads inside the current range,
// also after the range was changed.
class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Event<float> onValueChanged;  // only when the value changes

  float Value() const { return Fit(value_); }
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // 0..1 within the range (0 when the range is empty).
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

 private:
  float Fit(float v) const;
  void Set(float v, bool notify);
  float value_ = 0.0f;
};

}  // namespace engine

/*
 * Holds a table of shadow presets and copies the chosen one into the public current values. The
 * constructor fills the table and applies a starting level; SetQualityLevel later picks another by
 * index.
 */
#include "engine/render/quality_settings.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

// The near plane offset and cascade splits keep the struct's defaults, so the presets differ only
// in the values passed here.
QualityLevelSettings MakeLevel(std::string name, ShadowQuality shadows, int cascades, float distance) {
  QualityLevelSettings s;
  s.name = std::move(name);
  s.shadows = shadows;
  s.shadowCascades = cascades;
  s.shadowDistance = distance;
  return s;
}

}  // namespace

QualitySettings::QualitySettings() {
  levels_ = {
      MakeLevel("Very Low", ShadowQuality::Disable, 1, 15.0f),
      MakeLevel("Low", ShadowQuality::Disable, 1, 20.0f),
      MakeLevel("Medium", ShadowQuality::HardOnly, 1, 20.0f),
      MakeLevel("High", ShadowQuality::All, 2, 40.0f),
      MakeLevel("Very High", ShadowQuality::All, 2, 70.0f),
      MakeLevel("Ultra", ShadowQuality::All, 4, 150.0f),
  };
  // Index 3 is "High": all shadows, 2 cascades, 40 m.
  level_ = 3;
  Apply(levels_[static_cast<size_t>(level_)]);
}

std::vector<std::string> QualitySettings::Names() const {
  std::vector<std::string> out;
  out.reserve(levels_.size());
  for (const auto& l : levels_) out.push_back(l.name);
  return out;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
  const int last = LevelCount() - 1;
  if (index < 0 || index > last) {
    Log::Error("Quality level " + std::to_string(index) + " is out of range 0.." + std::to_string(last) +
               "; using " + std::to_string(std::clamp(index, 0, last)) + ".");
    // With six levels, 9 becomes 5 and -1 becomes 0, so the table lookup below stays in range.
    index = std::clamp(index, 0, last);
  }
  level_ = index;
  lastApplyExpensive_ = applyExpensiveChanges;
  Apply(levels_[static_cast<size_t>(index)]);
}

// This is a copy, so editing a preset through Level() shows in the current values only after the
// next SetQualityLevel.
void QualitySettings::Apply(const QualityLevelSettings& s) {
  shadows = s.shadows;
  shadowCascades = s.shadowCascades;
  shadowDistance = s.shadowDistance;
  shadowNearPlaneOffset = s.shadowNearPlaneOffset;
  shadowCascade2Split = s.shadowCascade2Split;
  shadowCascade4Split = s.shadowCascade4Split;
}

}  // namespace engine

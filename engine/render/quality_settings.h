#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/runtime.h"

namespace engine {

enum class ShadowQuality { Disable, HardOnly, All };

// Shadow settings that each quality level has of its own.
struct QualityLevelSettings {
  std::string name;
  ShadowQuality shadows = ShadowQuality::All;
  int shadowCascades = 2;
  float shadowDistance = 40.0f;
  float shadowNearPlaneOffset = 3.0f;
  float shadowCascade2Split = 1.0f / 3.0f;
  Vec3 shadowCascade4Split{0.0667f, 0.2f, 0.4667f};
};

// Quality levels "Very Low", "Low", "Medium", "High", "Very High", "Ultra"; the
// current values below can be changed at run time and are replaced on a level change.
class QualitySettings : public RuntimeService {
 public:
  QualitySettings();

  ShadowQuality shadows;
  int shadowCascades;
  float shadowDistance;
  float shadowNearPlaneOffset;
  float shadowCascade2Split;
  Vec3 shadowCascade4Split;

  std::vector<std::string> Names() const;
  int LevelCount() const { return static_cast<int>(levels_.size()); }
  QualityLevelSettings& Level(int index) { return levels_.at(index); }

  int QualityLevel() const { return level_; }
  // Applies the level's own settings. A level outside the list is clamped into it
  // with an error line.
  void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  bool LastApplyExpensiveChanges() const { return lastApplyExpensive_; }

 private:
  void Apply(const QualityLevelSettings& s);
  std::vector<QualityLevelSettings> levels_;
  int level_ = 0;
  bool lastApplyExpensive_ = true;
};

}  // namespace engine

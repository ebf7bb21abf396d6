#pragma once
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace engine {

// Animation state machine parameters. The frontend animates; the engine records
// what the game asked for: triggers fired (with the game time), parameters, states.
class Animator : public Component {
 public:
  struct FiredTrigger {
    std::string name;
    double time;  // game time when fired
  };

  float speed = 1.0f;

  void SetTrigger(std::string_view name);
  // Clears a set trigger that has not been consumed.
  void ResetTrigger(std::string_view name);
  // Set and not yet consumed or reset.
  bool IsTriggerSet(std::string_view name) const;
  // The frontend's state machine takes a set trigger; false when it was not set.
  bool ConsumeTrigger(std::string_view name);
  int TriggerCount(std::string_view name) const;
  // The most recent fired triggers, oldest first (the last kMaxHistory).
  const std::deque<FiredTrigger>& FiredTriggers() const { return fired_; }
  static constexpr size_t kMaxHistory = 256;

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;

  void Play(std::string_view stateName);
  const std::string& CurrentState() const { return state_; }
  int PlayCount() const { return playCount_; }

 private:
  template <class T>
  using Params = std::map<std::string, T, std::less<>>;
  Params<int> triggerCounts_;
  Params<bool> triggersSet_;
  std::deque<FiredTrigger> fired_;
  Params<bool> bools_;
  Params<float> floats_;
  Params<int> ints_;
  std::string state_;
  int playCount_ = 0;
};

}  // namespace engine

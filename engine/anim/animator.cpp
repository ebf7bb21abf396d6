/*
 * Keeps named parameters in ordered maps; reading a name that was never written gives a default
 * and adds no entry. Firing a trigger updates three records: a pending flag, a running count and a
 * time-stamped history. Consuming or resetting the trigger clears the flag alone, so the count and
 * history still show it fired.
 */
#include "engine/anim/animator.h"

#include "engine/scene/runtime.h"

namespace engine {

namespace {

// Looks up by view first, so a std::string is built only for a new name.
template <class Map, class T>
void Put(Map& map, std::string_view name, T value) {
  if (auto it = map.find(name); it != map.end())
    it->second = value;
  else
    map.emplace(std::string(name), value);
}

template <class Map, class T>
T Get(const Map& map, std::string_view name, T fallback) {
  auto it = map.find(name);
  return it != map.end() ? it->second : fallback;
}

}  // namespace

void Animator::SetTrigger(std::string_view name) {
  Put(triggersSet_, name, true);
  // Firing twice before a consume leaves one pending flag but raises the count by two.
  Put(triggerCounts_, name, Get(triggerCounts_, name, 0) + 1);
  fired_.push_back({std::string(name), GetRuntime().GameTimeExact()});
  // Each call adds one entry, so dropping one is enough to hold the limit.
  if (fired_.size() > kMaxHistory) fired_.pop_front();
}

void Animator::ResetTrigger(std::string_view name) {
  if (auto it = triggersSet_.find(name); it != triggersSet_.end()) it->second = false;
}

bool Animator::IsTriggerSet(std::string_view name) const { return Get(triggersSet_, name, false); }

bool Animator::ConsumeTrigger(std::string_view name) {
  auto it = triggersSet_.find(name);
  if (it == triggersSet_.end() || !it->second) return false;
  it->second = false;
  return true;
}

int Animator::TriggerCount(std::string_view name) const { return Get(triggerCounts_, name, 0); }

void Animator::SetBool(std::string_view name, bool value) { Put(bools_, name, value); }
bool Animator::GetBool(std::string_view name) const { return Get(bools_, name, false); }
void Animator::SetFloat(std::string_view name, float value) { Put(floats_, name, value); }
float Animator::GetFloat(std::string_view name) const { return Get(floats_, name, 0.0f); }
void Animator::SetInteger(std::string_view name, int value) { Put(ints_, name, value); }
int Animator::GetInteger(std::string_view name) const { return Get(ints_, name, 0); }

void Animator::Play(std::string_view stateName) {
  state_.assign(stateName);
  ++playCount_;
}

}  // namespace engine

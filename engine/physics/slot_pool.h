#pragma once
// Numbered places for the bodies and colliders the physics world knows. Bullet
// objects carry the slot number; the generation tells a live entry from one
// that was removed (and whose slot may be taken again) since it was noted.
#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class SlotPool {
 public:
  struct Entry {
    int slot;
    uint32_t generation;
  };

  // Reuses the most recently freed slot. Generations count up across the whole
  // pool, so two entries never share one, even in different slots.
  Entry Add(T* item) {
    int slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<int>(items_.size());
      items_.push_back(nullptr);
      generations_.push_back(0);
    }
    items_[slot] = item;
    generations_[slot] = nextGeneration_++;
    ++live_;
    return {slot, generations_[slot]};
  }

  void Remove(int slot) {
    items_[slot] = nullptr;
    generations_[slot] = 0;
    free_.push_back(slot);
    --live_;
  }

  // Null when the slot is out of range or free.
  T* At(int slot) const { return slot >= 0 && slot < static_cast<int>(items_.size()) ? items_[slot] : nullptr; }
  // Null unless the slot still holds the entry of that generation.
  T* Live(int slot, uint32_t generation) const {
    T* item = At(slot);
    return item && generations_[slot] == generation ? item : nullptr;
  }

  // Every slot in order; null = free.
  const std::vector<T*>& Slots() const { return items_; }
  int Count() const { return live_; }

 private:
  std::vector<T*> items_;
  std::vector<uint32_t> generations_;
  std::vector<int> free_;
  uint32_t nextGeneration_ = 1;
  int live_ = 0;
};

}  // namespace engine

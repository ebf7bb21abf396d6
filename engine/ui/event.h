#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Listener list of a widget (button clicks, value changes). Listeners may add or
// remove listeners while the event runs: removed ones stop at once, added ones
// are called from the next invoke on.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    entries_.push_back({nextId_, std::make_shared<Listener>(std::move(listener))});
    return nextId_++;
  }
  void RemoveListener(int id) {
    for (auto& e : entries_)
      if (e.id == id) e.fn.reset();
    if (depth_ == 0) Compact();
  }
  void RemoveAllListeners() {
    for (auto& e : entries_) e.fn.reset();
    if (depth_ == 0) Compact();
  }
  int ListenerCount() const {
    int n = 0;
    for (const auto& e : entries_) n += e.fn ? 1 : 0;
    return n;
  }

  void Invoke(Args... args) {
    ++depth_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
      // A local reference keeps the listener alive if it removes itself.
      std::shared_ptr<Listener> fn = entries_[i].fn;
      if (fn && *fn) (*fn)(args...);
    }
    if (--depth_ == 0) Compact();
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Listener> fn;
  };
  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
  }
  std::vector<Entry> entries_;
  int nextId_ = 1;
  int depth_ = 0;
};

}  // namespace engine

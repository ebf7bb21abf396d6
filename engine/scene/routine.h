#pragma once
// Timed routines: C++20 coroutines owned by a component, resumed by the runtime
// after the per-frame hooks. Waits count game time, so time scale 0 freezes them.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <string_view>
#include <vector>

namespace engine {

class Component;

// Awaitables.
struct WaitSeconds {
  float seconds;
};
struct WaitFrame {};

// Routine frames come from free lists by size, so starting a routine in steady
// play (a drift timer, a reveal) does not reach the heap. The small sizes get a
// few frames up front: the first drift of a race is play too. Main thread only.
class RoutineFramePool {
 public:
  static void* Allocate(std::size_t size);
  static void Free(void* frame, std::size_t size) noexcept;
};

// A routine's name is a string literal, kept by reference: starting a routine copies
// no text (a copy of a name longer than the string's inline room would reach the heap).
class RoutineName {
 public:
  template <std::size_t N>
  consteval RoutineName(const char (&text)[N]) : text_(text, N - 1) {}
  std::string_view View() const { return text_; }

 private:
  std::string_view text_;
};

class Routine {
 public:
  struct promise_type {
    static void* operator new(std::size_t size) { return RoutineFramePool::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { RoutineFramePool::Free(frame, size); }

    double wakeTime = 0.0;
    bool waitsFrame = false;
    long waitFrame = 0;  // frame in which a frame wait began

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    std::suspend_always await_transform(WaitSeconds wait);
    std::suspend_always await_transform(WaitFrame);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

// Runs the routines of every component; one per runtime.
class RoutineScheduler {
 public:
  // Room for the routines a scene runs at once, so starting one in play does not grow the list.
  RoutineScheduler() { entries_.reserve(32); }
  ~RoutineScheduler() { Clear(); }
  void Clear();
  // Takes the routine over and runs its first step at once.
  void Start(Component& owner, RoutineName name, Routine routine);
  void Stop(const Component& owner, std::string_view name);
  void StopAll(const Component& owner);
  // Frame step: resumes every routine whose wait is over.
  void ResumeDue(double now, long frame);
  int Running(const Component& owner, std::string_view name) const;
  size_t Count() const;

 private:
  struct Entry {
    Component* owner;
    std::string_view name;
    Routine::Handle handle;
    bool stopped = false;
    bool running = false;
  };
  void Finish(Entry& e);
  void Compact();
  std::vector<Entry> entries_;
  int busy_ = 0;  // inside Start or ResumeDue: entries must not move
};

}  // namespace engine

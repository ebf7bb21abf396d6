/*
 * Supplies coroutine frames from free lists and runs the routines of components. Start takes over
 * the coroutine handle, resumes it once and keeps it in entries_; after that ResumeDue resumes it
 * whenever the wait stored in its promise is over. A stopped or completed routine goes through
 * Finish, which destroys the frame, and Compact then removes its entry. While busy_ is above zero
 * Compact is held back, so the indices used by running loops stay valid.
 */
#include "engine/scene/routine.h"

#include <algorithm>

#include "engine/scene/component.h"
#include "engine/scene/runtime.h"

namespace engine {

namespace {
constexpr std::size_t kBucketBytes = 64;
constexpr std::size_t kBuckets = 64;  // frames up to 4 KiB are pooled
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* freeFrames[kBuckets] = {};
// Rounds up to whole 64-byte steps, counted from 0: 64 bytes give bucket 0, 100 bytes give bucket
// 1 (128-byte blocks) and 4096 give 63. From 4097 on the result is 64 or more and the heap is used
// directly.
std::size_t BucketOf(std::size_t size) { return (size + kBucketBytes - 1) / kBucketBytes - 1; }

// Frames up to 512 bytes, eight of each size, made on the first allocation.
constexpr std::size_t kWarmBuckets = 8;
constexpr int kWarmFrames = 8;
bool warm = false;
void WarmUp() {
  warm = true;
  for (std::size_t b = 0; b < kWarmBuckets; ++b) {
    const std::size_t bytes = (b + 1) * kBucketBytes;
    auto* block = static_cast<unsigned char*>(::operator new(bytes * kWarmFrames));
    for (int i = 0; i < kWarmFrames; ++i) {
      // The eight frames of a size are slices of one allocation, so a single frame must not be
      // given to operator delete; Free puts it back on its list instead.
      auto* f = reinterpret_cast<FreeFrame*>(block + bytes * static_cast<std::size_t>(i));
      f->next = freeFrames[b];
      freeFrames[b] = f;
    }
  }
}
}  // namespace

void* RoutineFramePool::Allocate(std::size_t size) {
  if (!warm) WarmUp();
  std::size_t b = BucketOf(size);
  if (b >= kBuckets) return ::operator new(size);
  if (FreeFrame* f = freeFrames[b]) {
    freeFrames[b] = f->next;
    return f;
  }
  return ::operator new((b + 1) * kBucketBytes);
}

// The size must be the one passed to Allocate, since it alone decides between free list and heap.
void RoutineFramePool::Free(void* frame, std::size_t size) noexcept {
  std::size_t b = BucketOf(size);
  if (b >= kBuckets) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = freeFrames[b];
  freeFrames[b] = f;
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds wait) {
  waitsFrame = false;
  wakeTime = Runtime::Current().GameTimeExact() + static_cast<double>(wait.seconds);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitFrame) {
  waitsFrame = true;
  waitFrame = Runtime::Current().GetTime().frameCount;
  return {};
}

void RoutineScheduler::Clear() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
  entries_.clear();
}

void RoutineScheduler::Start(Component& owner, RoutineName name, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  // The name is stored as a view, which RoutineName's compile-time constructor makes possible.
  entries_.push_back({&owner, name.View(), h});
  size_t index = entries_.size() - 1;
  entries_[index].running = true;
  ++busy_;
  h.resume();  // the first step runs at once
  --busy_;
  // Looked up again by index, because the step may have started other routines and made entries_
  // reallocate.
  Entry& e = entries_[index];
  e.running = false;
  if (e.stopped || h.done()) Finish(e);
  if (!busy_) Compact();
}

void RoutineScheduler::Finish(Entry& e) {
  e.stopped = true;
  // A coroutine can stop itself or its owner while it runs, and destroying a frame that is not
  // suspended is undefined behaviour. The caller that resumed it sees the stopped flag and calls
  // Finish again.
  if (e.running || !e.handle) return;  // destroyed once its step returns
  e.handle.destroy();
  e.handle = {};
}

void RoutineScheduler::Stop(const Component& owner, std::string_view name) {
  for (auto& e : entries_)
    if (e.owner == &owner && !e.stopped && e.name == name) Finish(e);
  if (!busy_) Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e.owner == &owner && !e.stopped) Finish(e);
  if (!busy_) Compact();
}

int RoutineScheduler::Running(const Component& owner, std::string_view name) const {
  int n = 0;
  for (const auto& e : entries_)
    if (e.owner == &owner && !e.stopped && e.name == name) ++n;
  return n;
}

size_t RoutineScheduler::Count() const {
  size_t n = 0;
  for (const auto& e : entries_)
    if (!e.stopped) ++n;
  return n;
}

void RoutineScheduler::ResumeDue(double now, long frame) {
  ++busy_;
  // Routines started during this pass have run their first step already.
  size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    if (entries_[i].stopped) continue;
    Routine::Handle h = entries_[i].handle;
    auto& promise = h.promise();
    // A frame wait begun in frame 10 has waitFrame 10, so the pass of frame 10 skips it and that
    // of frame 11 resumes it. A timed wait resumes once now has reached wakeTime.
    if (promise.waitsFrame ? promise.waitFrame >= frame : promise.wakeTime > now) continue;
    promise.waitsFrame = false;
    entries_[i].running = true;
    h.resume();
    Entry& e = entries_[i];
    e.running = false;
    if (e.stopped || h.done()) Finish(e);
  }
  --busy_;
  if (!busy_) Compact();
}

void RoutineScheduler::Compact() {
  // A stopped entry that still has a handle is in the middle of its step and must stay.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.stopped && !e.handle; }),
                 entries_.end());
}

}  // namespace engine

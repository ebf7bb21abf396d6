#pragma once
#include <memory>

namespace engine {

// Shared by an object and every handle to it; cleared when the object is destroyed.
struct LifeBlock {
  bool alive = true;
};

// Base of scene objects and components: gives them a life block that handles watch.
class Object {
 public:
  Object() : life_(std::make_shared<LifeBlock>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LifeBlock>& Life() const { return life_; }

 private:
  std::shared_ptr<LifeBlock> life_;
};

// Non-owning reference that knows when its target was destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : ptr_(target) {
    if (target) life_ = target->Life();
  }
  Handle(T& target) : Handle(&target) {}
  template <class U>
  Handle(const Handle<U>& other) : Handle(other.Get()) {}

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  // "Is set and exists (not destroyed)".
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() {
    life_.reset();
    ptr_ = nullptr;
  }

 private:
  std::shared_ptr<LifeBlock> life_;
  T* ptr_ = nullptr;
};

}  // namespace engine

#pragma once
#include <type_traits>
#include <typeinfo>

namespace engine {

// The argument of a message sent by name; typed, so a handler only accepts what it expects.
class MessageArg {
 public:
  MessageArg() = default;
  // Not for MessageArg itself: copying a non-const argument must copy it, not wrap it.
  template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, MessageArg>)
  MessageArg(T& value) : ptr_(&value), type_(&typeid(T)) {}

  template <class T>
  T* As() const {
    return type_ && *type_ == typeid(T) ? static_cast<T*>(const_cast<void*>(ptr_)) : nullptr;
  }
  bool Empty() const { return ptr_ == nullptr; }

 private:
  const void* ptr_ = nullptr;
  const std::type_info* type_ = nullptr;
};

}  // namespace engine

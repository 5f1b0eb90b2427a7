// An allocator whose vectors leave new elements of plain types unset: a
// vector sized for what threads then write in parallel is not first cleared
// on one thread (and its pages are first touched by the writers).
#pragma once

#include <memory>
#include <new>
#include <type_traits>

namespace velk {

template <class T>
struct UninitializedAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

  /// Default-initialisation: nothing is written for a plain type.
  template <class U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

}  // namespace velk

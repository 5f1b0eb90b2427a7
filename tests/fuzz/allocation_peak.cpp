// Counts the bytes held and their peak. With AddressSanitizer its allocator
// reports every allocation to hooks; without it the global operator new and
// delete are replaced by counting ones (malloc_usable_size of each block).
#include "tests/fuzz/allocation_peak.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELK_ALLOCATION_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELK_ALLOCATION_HOOKS 1
#endif

// gcc's sanitizers come without the allocator's header; there the counting
// operators serve, over the sanitizer's malloc.
#if defined(VELK_ALLOCATION_HOOKS) && !__has_include(<sanitizer/allocator_interface.h>)
#undef VELK_ALLOCATION_HOOKS
#endif

#ifdef VELK_ALLOCATION_HOOKS
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> base{0};
std::atomic<std::size_t> peak{0};

void Count(std::size_t size) {
  const std::size_t now = held.fetch_add(size) + size;
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}

void Uncount(std::size_t size) { held.fetch_sub(size); }

#ifdef VELK_ALLOCATION_HOOKS

void OnMalloc(const volatile void*, std::size_t size) { Count(size); }
void OnFree(const volatile void* block) {
  if (block) Uncount(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
}

const int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

#else

void* Take(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  Count(malloc_usable_size(block));
  return block;
}

void Give(void* block) {
  if (!block) return;
  Uncount(malloc_usable_size(block));
  std::free(block);
}

#endif

}  // namespace

#ifndef VELK_ALLOCATION_HOOKS
void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, std::size_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t) noexcept { Give(block); }
// The non-throwing forms too, so that every block meets the free of the
// allocator it came from.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Take(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Give(block); }
#endif

namespace velk::fuzz {

void ResetAllocationPeak() {
  base = held.load();
  peak = held.load();
}

std::size_t AllocationPeak() { return peak.load() - base.load(); }

}  // namespace velk::fuzz

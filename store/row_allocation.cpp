// Row storage growth with its failure seam for tests.
#include "store/row_allocation.h"

#include <atomic>
#include <new>

namespace velk {
namespace {
std::atomic<long> callsBeforeFailure{-1};
}  // namespace

void AppendRowValues(std::vector<double>& block, std::size_t count) {
  long left = callsBeforeFailure.load(std::memory_order_relaxed);
  if (left >= 0) {
    callsBeforeFailure.store(left - 1, std::memory_order_relaxed);
    if (left == 0) throw std::bad_alloc();
  }
  block.resize(block.size() + count, 0.0);
}

void FailRowAllocationAfter(long calls) { callsBeforeFailure.store(calls, std::memory_order_relaxed); }

}  // namespace velk

// Row storage growth with its failure seam for tests.
#include "store/row_allocation.h"

#include <new>

namespace velk {

void AppendRowValues(RowAllocation& seam, std::vector<double>& block, std::size_t count) {
  const long left = seam.callsBeforeFailure_;
  if (left >= 0) {
    seam.callsBeforeFailure_ = left - 1;
    if (left == 0) throw std::bad_alloc();
  }
  block.resize(block.size() + count, 0.0);
}

}  // namespace velk

#include "experiments/files_side_by_side.h"

#include "learn/parallel.h"

namespace velk {

ForEachIndex FilesSideBySide(unsigned threads) {
  if (threads <= 1) return {};
  return [threads](std::size_t count, const std::function<void(std::size_t)>& body) {
    ParallelBlocks(count, threads, [&](std::size_t k, unsigned) { body(k); }, [](std::size_t) {});
  };
}

}  // namespace velk

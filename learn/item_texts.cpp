// Formatting items a block per thread.
#include "learn/item_texts.h"

#include <algorithm>

#include "learn/parallel.h"

namespace velk {

void ItemTexts::Format(std::size_t count, unsigned workers,
                       const std::function<void(std::size_t item, std::string& text)>& format) {
  // Blocks large enough that a thread's start is paid for by its formatting.
  constexpr std::size_t kPerBlock = 32;
  const std::size_t blocks = (count + kPerBlock - 1) / kPerBlock;
  std::vector<std::string> texts(blocks);
  ends_.resize(count);
  ParallelBlocks(
      blocks, workers,
      [&](std::size_t b, unsigned) {
        std::string& text = texts[b];
        const std::size_t end = std::min(count, (b + 1) * kPerBlock);
        for (std::size_t i = b * kPerBlock; i < end; ++i) {
          format(i, text);
          ends_[i] = text.size();  // within the block; made absolute below
        }
      },
      [](std::size_t) {});
  text_.clear();
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t offset = text_.size();
    const std::size_t end = std::min(count, (b + 1) * kPerBlock);
    for (std::size_t i = b * kPerBlock; i < end; ++i) ends_[i] += offset;
    text_ += texts[b];
  }
}

}  // namespace velk

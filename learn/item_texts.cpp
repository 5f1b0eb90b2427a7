// Making items a block per thread and taking them in order.
#include "learn/item_texts.h"

#include <algorithm>
#include <vector>

#include "learn/parallel.h"

namespace velk {

// Each block's string is filled by one task, and ends[] lets the calling thread cut it back into
// items without copying.
void MakeItemsInOrder(std::size_t count, std::size_t perBlock, unsigned workers,
                      const std::function<void(std::size_t item, std::string& text)>& make,
                      const std::function<void(std::size_t item, std::string_view text)>& take) {
  // Zero would divide by zero in the next line.
  perBlock = std::max<std::size_t>(1, perBlock);
  // Rounds up: 10 items at 4 per block make 3 blocks, the last holding 2.
  const std::size_t blocks = (count + perBlock - 1) / perBlock;
  std::vector<std::string> texts(blocks);
  // ends[i]: where item i's text ends within its block's.
  std::vector<std::size_t> ends(count);
  std::size_t taken = 0;  // blocks handed on
  ParallelBlocks(
      blocks, workers,
      [&](std::size_t b, unsigned) {
        std::string& text = texts[b];
        for (std::size_t i = b * perBlock; i < std::min(count, (b + 1) * perBlock); ++i) {
          make(i, text);
          // An offset stays valid when later appends reallocate the string; a view would not.
          ends[i] = text.size();
        }
      },
      [&](std::size_t made) {
        // taken persists between calls, so a jump in made hands on several blocks, none twice.
        for (; taken < made; ++taken) {
          std::string& text = texts[taken];
          std::size_t begin = 0;
          for (std::size_t i = taken * perBlock; i < std::min(count, (taken + 1) * perBlock); ++i) {
            // Ends 3, 3, 8 give [0, 3), an empty text, then [3, 8).
            take(i, std::string_view(text).substr(begin, ends[i] - begin));
            begin = ends[i];
          }
          // Frees the block's memory, which clear() may keep; views passed to take dangle from
          // here.
          std::string().swap(text);
        }
      });
}

}  // namespace velk

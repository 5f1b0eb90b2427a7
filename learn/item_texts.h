// Report text made on several threads: the items are formatted a block at a
// time, each block into a string of its own, and the blocks laid end to end
// in order, so the text is the one a single thread writes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

/// The texts of a run of items, end to end.
class ItemTexts {
 public:
  /// Makes the texts of items 0..count-1, format(item, text) appending item's
  /// text to `text`, on up to `workers` threads.
  void Format(std::size_t count, unsigned workers, const std::function<void(std::size_t item, std::string& text)>& format);

  /// The text of item `item`.
  std::string_view item(std::size_t item) const {
    const std::size_t begin = item == 0 ? 0 : ends_[item - 1];
    return std::string_view(text_).substr(begin, ends_[item] - begin);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace velk

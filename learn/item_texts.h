// Report text made on several threads and written as it is made: the items
// are made a block at a time, each block into a string of its own, and
// handed on in item order as soon as every item before them is made, so the
// text is the one a single thread writes and its writing overlaps the
// making of the items after it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velk {

/// Calls make(item, text) for items 0..count-1 on up to `workers` threads,
/// `perBlock` items to a block; make appends the item's text to `text` (and
/// may do the item's work). Then calls take(item, its text) on the calling
/// thread for every item, in order, each as soon as the items before it are
/// made; the last take has returned when this does.
void MakeItemsInOrder(std::size_t count, std::size_t perBlock, unsigned workers,
                      const std::function<void(std::size_t item, std::string& text)>& make,
                      const std::function<void(std::size_t item, std::string_view text)>& take);

}  // namespace velk

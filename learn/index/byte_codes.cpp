// The byte screen's codes, made when the k-d tree is built (byte_screen.h
// reads them): each leaf's rows as bytes, the rows put in order of their
// byte sums, and a tree of floats' coded leaves copied four rows at a time.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "learn/index/kd_tree.h"
#include "learn/index/leaf_storage.h"

namespace velk {

// Leaf `node`'s codes and step (0: not coded, the box's widest side being
// 0 or not finite), from its rows' values.
void KdTree::CodeLeaf(std::uint32_t node) {
  const Node& nd = nodes_[node];
  const std::uint32_t size = nd.end - nd.begin;
  const std::uint32_t chunks = Chunks();
  double widest = 0.0;
  for (std::uint32_t f = 0; f < n_; ++f) widest = std::max(widest, static_cast<double>(Hi(node)[f]) - Lo(node)[f]);
  const double step = widest / 255.0;
  std::uint8_t* to = codes_.data() + std::size_t{nd.begin} * chunks * 8;
  std::fill_n(to, std::size_t{size} * chunks * 8, std::uint8_t{0});
  if (!(step > 0.0) || !std::isfinite(step)) return;
  for (std::uint32_t f = 0; f < n_; ++f) {
    const double l = Lo(node)[f];
    std::uint8_t* column = to + (std::size_t{f / 8} * size) * 8 + f % 8;
    for (std::uint32_t q = 0; q < size; ++q) {
      const double code = std::nearbyint((ValueAt(nd, nd.begin + q, f) - l) / step);
      column[std::size_t{q} * 8] = static_cast<std::uint8_t>(std::clamp(code, 0.0, 255.0));
    }
  }
  codeStep_[node] = step;
}

// Puts leaf `node`'s rows in ascending order of their byte sums (ties in
// the order they stood), their values, codes and ids with them, and keeps
// each block's lowest and highest sum in blockSums_.
void KdTree::SortLeafByCodeSum(std::uint32_t node) {
  if (!(codeStep_[node] > 0)) return;
  const Node& nd = nodes_[node];
  const std::uint32_t size = nd.end - nd.begin;
  const std::uint32_t chunks = Chunks();
  std::uint8_t* codes = codes_.data() + std::size_t{nd.begin} * chunks * 8;
  std::vector<std::uint32_t> sums(size, 0);
  for (std::size_t c = 0; c < chunks; ++c) {
    for (std::size_t q = 0; q < size; ++q) {
      for (std::size_t b = 0; b < 8; ++b) sums[q] += codes[(c * size + q) * 8 + b];
    }
  }
  std::vector<std::uint32_t> sorted(size);
  std::iota(sorted.begin(), sorted.end(), 0u);
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return sums[a] < sums[b]; });
  // Each column of `size` items of `width` bytes from `base` on, in the new
  // order.
  std::vector<std::uint8_t> moved;
  auto reorder = [&](void* base, std::size_t columns, std::size_t width) {
    auto* bytes = static_cast<std::uint8_t*>(base);
    moved.resize(std::size_t{size} * width);
    for (std::size_t c = 0; c < columns; ++c) {
      std::uint8_t* column = bytes + c * size * width;
      for (std::size_t k = 0; k < size; ++k) std::memcpy(moved.data() + k * width, column + sorted[k] * width, width);
      std::memcpy(column, moved.data(), moved.size());
    }
  };
  reorder(codes, chunks, 8);
  if (holdsFloats()) {
    reorder(floatCoords_.data() + std::size_t{nd.begin} * n_, n_, sizeof(float));
  } else {
    reorder(doubleCoords_.data() + std::size_t{nd.begin} * n_, n_, sizeof(double));
  }
  reorder(ids_.data() + nd.begin, 1, sizeof(std::uint32_t));
  std::uint32_t* blockSums = blockSums_.data() + std::size_t{blockStart_[node]} * 2;
  for (std::uint32_t first = 0; first < size; first += kLanes) {
    blockSums[first / kLanes * 2] = sums[sorted[first]];
    blockSums[first / kLanes * 2 + 1] = sums[sorted[std::min(size, first + kLanes) - 1]];
  }
}

// Copies coded leaf `node` of a tree of floats into quads_, in its order.
void KdTree::QuadLeaf(std::uint32_t node) {
  if (!holdsFloats() || !(codeStep_[node] > 0)) return;
  const Node& nd = nodes_[node];
  const std::uint32_t size = nd.end - nd.begin;
  const float* values = floatCoords_.data() + std::size_t{nd.begin} * n_;
  float* quads = quads_.data() + std::size_t{blockStart_[node]} * kLanes * n_;
  for (std::uint32_t k = 0; k < size; ++k) {
    for (std::uint32_t f = 0; f < n_; ++f) quads[(std::size_t{k / 4} * n_ + f) * 4 + k % 4] = values[std::size_t{f} * size + k];
  }
}

}  // namespace velk

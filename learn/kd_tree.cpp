// Building the k-d tree: split at the median of the widest feature until a
// node holds at most a leaf's worth of rows; boxes are the tight bounds of
// each node's rows.
#include "learn/kd_tree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velk {

namespace {
constexpr std::uint32_t kLeafRows = 32;

// v in single precision, rounded towards `towards` when not exact.
float Outward(double v, float towards) {
  // The cast rounds to nearest, so it can land on the wrong side of v. The float nearest 0.1 is
  // slightly above it: as a lower bound it steps down one float, as an upper bound it stays.
  float f = static_cast<float>(v);
  if (towards < 0 ? static_cast<double>(f) > v : static_cast<double>(f) < v) f = std::nextafter(f, towards);
  return f;
}
}  // namespace

KdTree::KdTree(const InstanceTable& table, const std::vector<std::uint32_t>& rows) : n_(table.NumInputs) {
  AllowWide(true);
  // Build reads the first row of its range, so an empty set must stop here, leaving no nodes.
  if (rows.empty()) return;
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  nodes_.reserve(2 * rows.size() / kLeafRows + 2);
  Build(0, static_cast<std::uint32_t>(rows.size()), order, table, rows);
  coords_.resize(rows.size() * n_ + kLanes);
  // These are positions in `rows`, not row numbers of the table.
  ids_ = order;
  for (std::uint32_t node = 0; node < nodes_.size(); ++node) {
    const Node& nd = nodes_[node];
    if (nd.left != 0) continue;
    const std::uint32_t size = nd.end - nd.begin;
    double* leaf = coords_.data() + std::size_t{nd.begin} * n_;
    for (std::uint32_t q = 0; q < size; ++q) {
      const double* x = table.inputs(rows[order[nd.begin + q]]);
      // A leaf is stored feature by feature: with 3 rows, feature 1 of row 2 is at 1 * 3 + 2 = 5.
      for (std::uint32_t f = 0; f < n_; ++f) leaf[std::size_t{f} * size + q] = x[f];
    }
  }
  PrepareQueries();
}

void KdTree::PrepareQueries() {
  reach_.resize(nodes_.size());
  // Aligned to the cache's lines (64 bytes).
  childStore_.resize(nodes_.size() * 4 * n_ + 16);
  // The 16 spare floats leave room for this shift, which is at most 15 floats.
  childStart_ = 0;
  while (reinterpret_cast<std::uintptr_t>(childStore_.data() + childStart_) % 64 != 0) ++childStart_;
  for (std::uint32_t node = 0; node < nodes_.size(); ++node) {
    const Node& nd = nodes_[node];
    // Node 0 is the root and nobody's child, so a left of 0 marks a leaf.
    if (nd.left == 0) continue;
    float* to = childStore_.data() + childStart_ + std::size_t{node} * 4 * n_;
    std::copy_n(Lo(nd.left), 2 * n_, to);
    std::copy_n(Lo(nd.right), 2 * n_, to + 2 * n_);
  }
  for (std::uint32_t node = 0; node < nodes_.size(); ++node) {
    float widest = 0.0f;
    for (std::uint32_t f = 0; f < n_; ++f) widest = std::max(widest, Hi(node)[f] - Lo(node)[f]);
    reach_[node] = widest * 0.499f;
  }
  for (const double v : coords_) {
    // One value that a float can't hold exactly, such as 0.1, keeps the whole tree in doubles.
    if (static_cast<double>(static_cast<float>(v)) != v) return;
  }
  narrow_.assign(coords_.begin(), coords_.end());
  // The swap gives the memory back; from here the coordinates are in narrow_ alone.
  std::vector<double>().swap(coords_);
}

// Makes the node for order[begin, end), which must not be empty, and returns its index. Reordering
// stays within that range, so a node's rows remain contiguous after its children are built.
std::uint32_t KdTree::Build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                            const InstanceTable& table, const std::vector<std::uint32_t>& rows) {
  const auto node = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(Node{begin, end, 0, 0});
  std::vector<double> lo(table.inputs(rows[order[begin]]), table.inputs(rows[order[begin]]) + n_);
  std::vector<double> hi = lo;
  for (std::uint32_t q = begin + 1; q < end; ++q) {
    const double* x = table.inputs(rows[order[q]]);
    for (std::uint32_t f = 0; f < n_; ++f) {
      lo[f] = std::min(lo[f], x[f]);
      hi[f] = std::max(hi[f], x[f]);
    }
  }
  for (std::uint32_t f = 0; f < n_; ++f) boxes_.push_back(Outward(lo[f], -HUGE_VALF));
  for (std::uint32_t f = 0; f < n_; ++f) boxes_.push_back(Outward(hi[f], HUGE_VALF));
  // Without features there is no split to look at below.
  if (end - begin <= kLeafRows || n_ == 0) return node;
  std::uint32_t split = 0;
  for (std::uint32_t f = 1; f < n_; ++f) {
    if (hi[f] - lo[f] > hi[split] - lo[split]) split = f;
  }
  if (!(hi[split] > lo[split])) return node;  // all rows at one point
  // At least 33 rows get here, so neither half is empty: 33 split into 16 and 17.
  const std::uint32_t mid = begin + (end - begin) / 2;
  std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                   [&](std::uint32_t a, std::uint32_t b) {
                     return table.inputs(rows[a])[split] < table.inputs(rows[b])[split];
                   });
  const std::uint32_t left = Build(begin, mid, order, table, rows);
  const std::uint32_t right = Build(mid, end, order, table, rows);
  // Looked up by index again, as the recursive calls may have moved nodes_.
  nodes_[node].left = left;
  nodes_[node].right = right;
  return node;
}

void KdTree::AllowWide(bool allowed) { wide_ = allowed && __builtin_cpu_supports("avx2"); }

// Stops at the first NaN or infinity; true when `rows` is empty.
bool AllInputsFinite(const InstanceTable& table, const std::vector<std::uint32_t>& rows) {
  for (const std::uint32_t r : rows) {
    const double* x = table.inputs(r);
    for (std::uint32_t f = 0; f < table.NumInputs; ++f) {
      if (!std::isfinite(x[f])) return false;
    }
  }
  return true;
}

}  // namespace velk

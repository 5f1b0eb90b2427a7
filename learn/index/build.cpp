// Building the k-d tree: split at the median of the widest feature until a
// node holds at most a leaf's worth of rows; boxes are the tight bounds of
// each node's rows. Nodes are numbered depth first, left before right. A
// node's split only reorders its own rows, so nodes of one level can be
// split side by side: the top levels are split a level at a time on the
// threads, then the subtrees below them are built whole, one per task, and
// laid out in the same order as when built by one thread.
#include "learn/index/kd_tree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <type_traits>

#include "learn/index/leaf_storage.h"
#include "learn/parallel.h"
#include "store/instance_table.h"

namespace velk {

using kd_tree::Outward;

namespace {
// Subtrees built whole per thread: a thread that starts late takes fewer.
constexpr std::size_t kSubtreesPerThread = 4;
// Tables up to this size are read where they are while a tree is built:
// the rows it looks up again and again stay in the caches. Beyond it they
// miss the caches and the address translation, and the tree copies its
// rows side by side first.
constexpr std::size_t kLookedUpBytes = std::size_t{32} << 20;
// Nodes whose leaves are filled by one task.
constexpr std::size_t kNodesPerFill = 256;

// A row's value on the split feature, its position and where in the node
// it stood before the split.
struct Keyed {
  double value;
  std::uint32_t position;
  std::uint32_t from;
};

// Rows a node's scans take per task when the node is split on several
// threads.
constexpr std::uint32_t kRowsPerScan = 16384;

// Runs scan(k) for k < pieces one after the other.
struct OneByOne {
  template <class Scan>
  void operator()(std::uint32_t pieces, const Scan& scan) const {
    for (std::uint32_t k = 0; k < pieces; ++k) scan(k);
  }
};

// The box of the rows order[begin, end) (those of order[q] at point(q))
// into `box` (2 n values); whether the node, of more than leafRows rows, is
// split, at `mid`: then order[begin, end) is cut there and moved(begin,
// keyed) told where each row came from. The selection compares the values
// on the split feature and moves positions; done on the values held next to
// the positions, it makes the same comparisons and the same moves without
// looking the rows up. The scans over the rows go in pieces through
// run(pieces, scan) (a box is the same whatever pieces its bounds are taken
// over); the selection is one.
template <class Point, class Moved, class Run = OneByOne>
bool SplitRows(std::uint32_t n, std::uint32_t leafRows, std::uint32_t begin, std::uint32_t end,
               std::vector<std::uint32_t>& order, const Point& point, float* box, std::uint32_t& mid,
               const Moved& moved, const Run& run = {}) {
  const std::uint32_t pieces = (end - begin + kRowsPerScan - 1) / kRowsPerScan;
  auto piece = [&](std::uint32_t k) { return std::min(end, begin + k * kRowsPerScan); };
  std::vector<double> bounds(std::size_t{pieces} * 2 * n);
  run(pieces, [&](std::uint32_t k) {
    double* lo = bounds.data() + std::size_t{k} * 2 * n;
    double* hi = lo + n;
    std::copy_n(point(piece(k)), n, lo);
    std::copy_n(point(piece(k)), n, hi);
    for (std::uint32_t q = piece(k) + 1; q < piece(k + 1); ++q) {
      const double* x = point(q);
      for (std::uint32_t f = 0; f < n; ++f) {
        lo[f] = std::min(lo[f], x[f]);
        hi[f] = std::max(hi[f], x[f]);
      }
    }
  });
  double* lo = bounds.data();
  double* hi = lo + n;
  for (std::uint32_t k = 1; k < pieces; ++k) {
    const double* l = bounds.data() + std::size_t{k} * 2 * n;
    for (std::uint32_t f = 0; f < n; ++f) {
      lo[f] = std::min(lo[f], l[f]);
      hi[f] = std::max(hi[f], l[n + f]);
    }
  }
  for (std::uint32_t f = 0; f < n; ++f) box[f] = Outward(lo[f], -HUGE_VALF);
  for (std::uint32_t f = 0; f < n; ++f) box[n + f] = Outward(hi[f], HUGE_VALF);
  if (end - begin <= leafRows || n == 0) return false;
  std::uint32_t split = 0;
  for (std::uint32_t f = 1; f < n; ++f) {
    if (hi[f] - lo[f] > hi[split] - lo[split]) split = f;
  }
  if (!(hi[split] > lo[split])) return false;  // all rows at one point
  mid = begin + (end - begin) / 2;
  std::vector<Keyed> keyed(end - begin);
  run(pieces, [&](std::uint32_t k) {
    for (std::uint32_t q = piece(k); q < piece(k + 1); ++q) keyed[q - begin] = Keyed{point(q)[split], order[q], q - begin};
  });
  std::nth_element(keyed.begin(), keyed.begin() + (mid - begin), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return a.value < b.value; });
  run(pieces, [&](std::uint32_t k) {
    for (std::uint32_t q = piece(k); q < piece(k + 1); ++q) order[q] = keyed[q - begin].position;
  });
  moved(begin, keyed);
  return true;
}

// A node of the top levels, split with the others of its level.
struct TopNode {
  std::uint32_t begin;
  std::uint32_t end;
  std::vector<float> box;
  bool split = false;
  std::uint32_t mid = 0;
  std::size_t left = 0;  // children in the top nodes, when split there
  std::size_t right = 0;
  std::size_t subtree = SIZE_MAX;  // built whole below the top levels
};
}  // namespace

// Nodes and boxes of a subtree built on its own, numbered from its root.
struct KdTree::Subtree {
  std::vector<Node> nodes;
  std::vector<float> boxes;
};
// The rows' values while the tree is built: rows (n_ values each, those of
// rows[order[q]] at q, moved with `order`) and scratch space of the same
// size; rows is nullptr when they are read from the table.
struct KdTree::Values {
  double* rows;
  double* scratch;
};

KdTree::KdTree(const InstanceTable& table, const std::vector<std::uint32_t>& rows, unsigned workers,
               std::uint32_t leafRows)
    : n_(table.NumInputs), leafRows_(std::max(1u, leafRows)) {
  AllowVectorUnit(true);
  if (rows.empty()) return;
  workers = std::max(1u, workers);
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  // Beyond kLookedUpBytes the rows are copied side by side once, in their
  // order, and moved as the splits reorder them (at the top levels through
  // `scratch`): deeper down a node's rows lie together in memory, and the
  // leaves are filled from them in order.
  const bool copied = std::size_t{table.NumInstances} * n_ * sizeof(double) > kLookedUpBytes;
  std::vector<double, UninitializedAllocator<double>> local(copied ? rows.size() * n_ : 0);
  std::vector<double, UninitializedAllocator<double>> scratch(local.size());
  if (copied) {
    ParallelBlocks(
        (rows.size() + kRowsPerScan - 1) / kRowsPerScan, workers,
        [&](std::size_t b, unsigned) {
          for (std::size_t q = b * kRowsPerScan; q < std::min(rows.size(), (b + 1) * kRowsPerScan); ++q) {
            std::copy_n(table.inputs(rows[q]), n_, local.data() + q * n_);
          }
        },
        [](std::size_t) {});
  }
  const Values working{copied ? local.data() : nullptr, scratch.data()};

  std::vector<TopNode> tops{TopNode{0, static_cast<std::uint32_t>(rows.size()), {}}};
  std::vector<std::size_t> level{0};
  const std::size_t wanted = workers == 1 ? 1 : kSubtreesPerThread * workers;
  while (!level.empty() && level.size() < wanted) {
    ParallelBlocks(
        level.size(), workers,
        [&](std::size_t k, unsigned) {
          TopNode& top = tops[level[k]];
          top.box.resize(std::size_t{2} * n_);
          // A level of fewer nodes than threads shares them out.
          const auto share = static_cast<unsigned>(std::max<std::size_t>(1, workers / level.size()));
          top.split = Split(top.begin, top.end, order, table, rows, working, top.box.data(), top.mid, share);
        },
        [](std::size_t) {});
    std::vector<std::size_t> next;
    for (const std::size_t at : level) {
      if (!tops[at].split) continue;
      const TopNode left{tops[at].begin, tops[at].mid, {}};
      const TopNode right{tops[at].mid, tops[at].end, {}};
      tops[at].left = tops.size();
      tops.push_back(left);
      tops[at].right = tops.size();
      tops.push_back(right);
      next.push_back(tops[at].left);
      next.push_back(tops[at].right);
    }
    level = std::move(next);
  }
  std::vector<double, UninitializedAllocator<double>>().swap(scratch);
  std::vector<Subtree> subtrees(level.size());
  for (std::size_t k = 0; k < level.size(); ++k) tops[level[k]].subtree = k;
  ParallelBlocks(
      level.size(), workers,
      [&](std::size_t k, unsigned) {
        Build(tops[level[k]].begin, tops[level[k]].end, order, table, rows, working.rows, subtrees[k]);
      },
      [](std::size_t) {});

  std::size_t nodes = 0;
  for (const Subtree& s : subtrees) nodes += s.nodes.size();
  nodes_.reserve(nodes + tops.size());
  boxes_.reserve((nodes + tops.size()) * 2 * n_);
  // Depth first, as one thread numbers them.
  auto lay = [&](auto& self, std::size_t at) -> std::uint32_t {
    const TopNode& top = tops[at];
    const auto node = static_cast<std::uint32_t>(nodes_.size());
    if (top.subtree != SIZE_MAX) {
      for (Node nd : subtrees[top.subtree].nodes) {
        if (nd.left != 0) {
          nd.left += node;
          nd.right += node;
        }
        nodes_.push_back(nd);
      }
      boxes_.insert(boxes_.end(), subtrees[top.subtree].boxes.begin(), subtrees[top.subtree].boxes.end());
      std::vector<Node>().swap(subtrees[top.subtree].nodes);
      std::vector<float>().swap(subtrees[top.subtree].boxes);
      return node;
    }
    nodes_.push_back(Node{top.begin, top.end, 0, 0});
    boxes_.insert(boxes_.end(), top.box.begin(), top.box.end());
    if (top.split) {
      const std::uint32_t left = self(self, top.left);
      const std::uint32_t right = self(self, top.right);
      nodes_[node].left = left;
      nodes_[node].right = right;
    }
    return node;
  };
  lay(lay, 0);

  ids_ = order;
  // When every coordinate is a single-precision value they are held as
  // floats; either way each leaf writes its own, and the padding after them
  // is cleared.
  std::atomic<bool> floats{true};
  ParallelBlocks(
      (rows.size() + kRowsPerScan - 1) / kRowsPerScan, workers,
      [&](std::size_t b, unsigned) {
        const std::size_t last = std::min(rows.size(), (b + 1) * kRowsPerScan);
        for (std::size_t q = b * kRowsPerScan; q < last && floats.load(std::memory_order_relaxed); ++q) {
          const double* x = copied ? local.data() + q * n_ : table.inputs(rows[q]);
          for (std::uint32_t f = 0; f < n_; ++f) {
            if (static_cast<double>(static_cast<float>(x[f])) != x[f]) floats.store(false, std::memory_order_relaxed);
          }
        }
      },
      [](std::size_t) {});
  const std::size_t values = rows.size() * n_;
  if (floats.load()) {
    floatCoords_.resize(values + kLanes);
    std::fill(floatCoords_.begin() + static_cast<std::ptrdiff_t>(values), floatCoords_.end(), 0.0f);
  } else {
    doubleCoords_.resize(values + kLanes);
    std::fill(doubleCoords_.begin() + static_cast<std::ptrdiff_t>(values), doubleCoords_.end(), 0.0);
  }
  halfWidest_.resize(nodes_.size());
  codeStep_.assign(nodes_.size(), 0.0);
  blockStart_.assign(nodes_.size(), 0);
  std::uint32_t blocks = 0;
  for (std::size_t node = 0; node < nodes_.size(); ++node) {
    blockStart_[node] = blocks;
    if (nodes_[node].left == 0) blocks += (nodes_[node].end - nodes_[node].begin + kLanes - 1) / kLanes;
  }
  blockSums_.assign(std::size_t{blocks} * 2, 0);
  if (holdsFloats()) quads_.assign(std::size_t{blocks} * kLanes * n_, 0.0f);
  codes_.resize(rows.size() * Chunks() * 8 + std::size_t{kLanes} * 8);
  // Aligned to the cache's lines (64 bytes).
  childStore_.resize(nodes_.size() * 4 * n_ + 16);
  childStart_ = 0;
  while (reinterpret_cast<std::uintptr_t>(childStore_.data() + childStart_) % 64 != 0) ++childStart_;
  ParallelBlocks(
      (nodes_.size() + kNodesPerFill - 1) / kNodesPerFill, workers,
      [&](std::size_t b, unsigned) {
        const std::size_t last = std::min(nodes_.size(), (b + 1) * kNodesPerFill);
        for (std::size_t node = b * kNodesPerFill; node < last; ++node) {
          PrepareNode(static_cast<std::uint32_t>(node), table, rows, order, working.rows);
        }
      },
      [](std::size_t) {});
}

bool KdTree::Split(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                   const InstanceTable& table, const std::vector<std::uint32_t>& rows, const Values& values,
                   float* box, std::uint32_t& mid, unsigned workers) const {
  auto run = [workers](std::uint32_t pieces, const auto& scan) {
    ParallelBlocks(pieces, workers, [&](std::size_t k, unsigned) { scan(static_cast<std::uint32_t>(k)); },
                   [](std::size_t) {});
  };
  if (values.rows == nullptr) {
    return SplitRows(
        n_, leafRows_, begin, end, order, [&](std::uint32_t q) { return table.inputs(rows[order[q]]); }, box, mid,
        [](std::uint32_t, const std::vector<Keyed>&) {}, run);
  }
  // The node's rows are moved into its part of the scratch space and back.
  auto moved = [&](std::uint32_t first, const std::vector<Keyed>& keyed) {
    const auto count = static_cast<std::uint32_t>(keyed.size());
    const std::uint32_t pieces = (count + kRowsPerScan - 1) / kRowsPerScan;
    double* from = values.rows + std::size_t{first} * n_;
    double* to = values.scratch + std::size_t{first} * n_;
    run(pieces, [&](std::uint32_t k) {
      for (std::uint32_t r = k * kRowsPerScan; r < std::min(count, (k + 1) * kRowsPerScan); ++r) {
        std::copy_n(from + std::size_t{keyed[r].from} * n_, n_, to + std::size_t{r} * n_);
      }
    });
    run(pieces, [&](std::uint32_t k) {
      const std::size_t a = std::size_t{k} * kRowsPerScan * n_;
      const std::size_t b = std::size_t{std::min(count, (k + 1) * kRowsPerScan)} * n_;
      std::copy(to + a, to + b, from + a);
    });
  };
  return SplitRows(
      n_, leafRows_, begin, end, order, [&](std::uint32_t q) { return values.rows + std::size_t{q} * n_; }, box, mid,
      moved, run);
}

std::uint32_t KdTree::Build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t>& order,
                            const InstanceTable& table, const std::vector<std::uint32_t>& rows, double* copied,
                            Subtree& into) const {
  auto build = [&](auto& self, const auto& point, const auto& moved, std::uint32_t from, std::uint32_t to) -> std::uint32_t {
    const auto node = static_cast<std::uint32_t>(into.nodes.size());
    into.nodes.push_back(Node{from, to, 0, 0});
    const std::size_t at = into.boxes.size();
    into.boxes.resize(at + std::size_t{2} * n_);
    std::uint32_t mid = 0;
    if (!SplitRows(n_, leafRows_, from, to, order, point, into.boxes.data() + at, mid, moved)) return node;
    const std::uint32_t left = self(self, point, moved, from, mid);
    const std::uint32_t right = self(self, point, moved, mid, to);
    into.nodes[node].left = left;
    into.nodes[node].right = right;
    return node;
  };
  if (copied == nullptr) {
    return build(
        build, [&](std::uint32_t q) { return table.inputs(rows[order[q]]); },
        [](std::uint32_t, const std::vector<Keyed>&) {}, begin, end);
  }
  // The copied rows, moved as the subtree's splits reorder them.
  std::vector<double> moving;
  auto point = [&](std::uint32_t q) { return copied + std::size_t{q} * n_; };
  auto moved = [&](std::uint32_t first, const std::vector<Keyed>& keyed) {
    moving.resize(keyed.size() * n_);
    for (std::size_t r = 0; r < keyed.size(); ++r) std::copy_n(point(first + keyed[r].from), n_, moving.data() + r * n_);
    std::copy(moving.begin(), moving.end(), copied + std::size_t{first} * n_);
  };
  return build(build, point, moved, begin, end);
}

bool KdTree::SameLayout(const KdTree& other) const {
  auto sameBits = [](const auto& a, const auto& b) {
    // (An empty vector may hold no storage at all.)
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
  };
  return n_ == other.n_ && nodes_ == other.nodes_ && ids_ == other.ids_ && sameBits(boxes_, other.boxes_) &&
         sameBits(doubleCoords_, other.doubleCoords_) && sameBits(floatCoords_, other.floatCoords_);
}

void KdTree::AllowVectorUnit(bool allowed) { vectorUnit_ = allowed && __builtin_cpu_supports("avx2"); }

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

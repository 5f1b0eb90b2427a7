// A k-d tree over points that can be taken out one by one, keeping in every
// node the number of points below it still in. A query counts the points of
// a region without visiting those of nodes wholly inside it, and skips the
// nodes wholly outside it or emptied; its test decides both from the node's
// bounding box, and each point of the nodes across its border exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk {

/// Where a node's bounding box stands against a query's region.
enum class Overlap { Outside, Inside, Across };

class CountingTree {
 public:
  /// The tree over coords.size() / dims points, point k at coords[k * dims ..]
  /// with id ids[k]; leaves of up to `leafRows` points (at least 1). Every
  /// coordinate must be finite.
  CountingTree(const std::vector<double>& coords, std::vector<std::uint32_t> ids, std::uint32_t dims,
               std::uint32_t leafRows);

  std::size_t size() const { return ids_.size(); }
  /// The id of the point at `position` (positions follow the tree's order).
  std::uint32_t id(std::size_t position) const { return ids_[position]; }
  /// The position of every point, by its index in the constructor's ids.
  const std::vector<std::uint32_t>& positions() const { return positions_; }
  const double* point(std::size_t position) const { return coords_.data() + position * dims_; }
  bool in(std::size_t position) const { return in_[position] != 0; }

  /// Takes the point at `position` out (it must be in).
  void TakeOut(std::size_t position) {
    in_[position] = 0;
    std::uint32_t v = 0;
    for (;;) {
      Node& node = nodes_[v];
      --node.in;
      if (node.left == 0) return;
      v = position < nodes_[node.left].end ? node.left : node.left + 1;
    }
  }

  /// The number of points still in that `test` holds: test.Node(lo, hi)
  /// gives a box's overlap, test.Point(x) whether it holds point x.
  template <class Test>
  std::uint32_t Count(const Test& test) const {
    std::uint32_t total = 0;
    Walk(test, [&](std::uint32_t v) { total += nodes_[v].in; }, [&](std::size_t) { ++total; });
    return total;
  }

  /// visit(position) for every point still in that `test` holds.
  template <class Test, class Visit>
  void ForEach(const Test& test, const Visit& visit) const {
    Walk(
        test,
        [&](std::uint32_t v) {
          for (std::size_t p = nodes_[v].begin; p < nodes_[v].end; ++p) {
            if (in_[p]) visit(p);
          }
        },
        visit);
  }

 private:
  // The points of positions [begin, end); children left and left + 1 (no
  // children: left is 0, which is the root's).
  struct Node {
    std::uint32_t begin;
    std::uint32_t end;
    std::uint32_t left;
    std::uint32_t in;
  };

  const double* low(std::uint32_t v) const { return bounds_.data() + std::size_t{v} * 2 * dims_; }
  const double* high(std::uint32_t v) const { return low(v) + dims_; }

  template <class Test, class Whole, class One>
  void Walk(const Test& test, const Whole& whole, const One& one) const {
    // Children come in pairs and a split halves a node: the stack never
    // holds more than one node per level and the one to go down.
    std::uint32_t stack[2 * 64];
    std::size_t top = 0;
    stack[top++] = 0;
    while (top != 0) {
      const std::uint32_t v = stack[--top];
      const Node& node = nodes_[v];
      if (node.in == 0) continue;
      const Overlap overlap = test.Node(low(v), high(v));
      if (overlap == Overlap::Outside) continue;
      if (overlap == Overlap::Inside) {
        whole(v);
        continue;
      }
      if (node.left != 0) {
        stack[top++] = node.left + 1;
        stack[top++] = node.left;
        continue;
      }
      for (std::size_t p = node.begin; p < node.end; ++p) {
        if (in_[p] && test.Point(point(p))) one(p);
      }
    }
  }

  std::uint32_t dims_;
  std::vector<double> coords_;  // in the tree's order
  std::vector<std::uint32_t> ids_;
  std::vector<std::uint32_t> positions_;
  std::vector<unsigned char> in_;
  std::vector<Node> nodes_;
  std::vector<double> bounds_;  // per node: dims lows, then dims highs
};

}  // namespace velk

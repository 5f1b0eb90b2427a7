// A distance measure's kernels, bound once: what the training, the pruning
// and the classification run under a measure, each a template instantiated
// on the measure's struct (learn/measure_kernels_of.h). The measure is
// chosen once per operation (KernelsFor, through WithMeasure) and travels
// as this table; no kernel looks at a Metric value again, and a measure that
// no setting names (a test's) runs through the very same code.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "store/learning_settings.h"

namespace velk {

class KdTree;
class CountingTree;
struct InstanceTable;
struct LearningParameters;
struct BallQuery;
namespace sweep {
class ColumnRows;
}

/// A callable handed down to a query without being copied: the query
/// reports each position to it.
template <class Arg>
class VisitRef {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, VisitRef>)
  VisitRef(const F& f)  // NOLINT: taken implicitly where a query asks for one
      : object_(&f), call_([](const void* o, Arg a) { (*static_cast<const F*>(o))(a); }) {}
  void operator()(Arg a) const { call_(object_, a); }

 private:
  const void* object_;
  void (*call_)(const void*, Arg);
};

struct MeasureKernels {
  /// The setting's number of the measure (a test's measure has its own).
  Metric metric;
  /// Whether the index's bounds hold for it, so that the kept-row classifier
  /// may answer through the index (every measure but measure::Unknown).
  bool indexed;
  /// Whether the index screens its leaf rows by byte codes.
  bool byteScreen;
  /// Whether its distances keep the triangle inequality (kTriangle).
  bool triangle;

  /// The distance of the n features of a and b.
  float (*distance)(const double* a, const double* b, std::uint32_t n);

  // The training's sweeps (learn/sweep_kernels.h).
  void (*chunkDistances)(const sweep::ColumnRows& rows, std::uint32_t numInputs, std::size_t begin, const double* probe,
                         float* d);
  void (*scalarRadiiTile)(InstanceTable& t, const LearningParameters& lp, const sweep::ColumnRows& rows,
                          std::size_t begin, std::size_t end);

  // The index's queries (learn/index/kd_tree.h).
  void (*nearest)(const KdTree& tree, const double* p, float& best, std::uint32_t& at);
  /// Appends to `out` the positions within `radius` of `p` (the index's
  /// Within) but `skip`, and unless `live` is null only those with live[k].
  void (*coveredInto)(const KdTree& tree, const double* p, double radius, std::uint32_t skip,
                      const unsigned char* live, std::vector<std::uint32_t>& out);
  /// The number of rows of `tree` still in (KdTree::KeepCounts) with live[k]
  /// within `radius` of `p`, but the row at tree position `skipPosition`,
  /// position k `skip`.
  std::uint32_t (*countIn)(const KdTree& tree, const double* p, double radius, std::uint32_t skipPosition,
                           std::uint32_t skip, const unsigned char* live);
  void (*attachRadii)(KdTree& tree, const std::vector<double>& radius);
  std::uint32_t (*lowestContaining)(const KdTree& tree, const double* p);
  std::uint32_t (*lowestWithin)(const KdTree& tree, const double* p, double radius);

  // A ball's queries on a counting tree (learn/coverage_regions.h).
  std::uint32_t (*ballCount)(const CountingTree& tree, const BallQuery& ball);
  void (*ballVisit)(const CountingTree& tree, const BallQuery& ball, VisitRef<std::size_t> visit);
  bool (*ballHolds)(const BallQuery& ball, const double* x);

  // The classifier's scores (learn/example_scores.h).
  std::optional<std::uint32_t> (*chooseByRadius)(const InstanceTable& t, const double* x);
  float (*radiusScore)(const InstanceTable& t, std::uint32_t at, const double* x);
};

/// The kernels of the measure that `metric` names in NamedMeasures;
/// measure::Unknown's (every distance 0) for any other value.
const MeasureKernels& KernelsFor(Metric metric);

}  // namespace velk

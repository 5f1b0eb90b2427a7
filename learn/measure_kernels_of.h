// The kernels of one measure struct: every template the training, the
// pruning and the classifier run under a measure, instantiated on it. The
// product binds those of NamedMeasures (learn/measure_kernels.cpp); a test
// may bind its own measure's the same way.
#pragma once

#include "learn/coverage_regions.h"
#include "learn/counting_tree.h"
#include "learn/distance_measures.h"
#include "learn/example_scores.h"
#include "learn/index/queries.h"
#include "learn/measure_kernels.h"
#include "learn/sweep_kernels.h"

namespace velk {

/// Whether Measure says it keeps the triangle inequality (an optional part).
template <class Measure>
inline constexpr bool kKeepsTriangle = requires { requires Measure::kTriangle; };

// Gathers the instantiations for Measure into one constant table, so callers hold a MeasureKernels
// and need not be templates themselves. Each entry is a lambda without captures: whatever it
// needs, tree, rows, radius or output buffer, comes in as an argument, and the table itself keeps
// no state.
template <class Measure>
struct KernelsOf {
  static_assert(MeasurePolicy<Measure>, "a measure struct says everything MeasurePolicy asks (learn/distance_measures.h)");

  // The entries are matched to the fields of MeasureKernels by position alone, so they must stay
  // in that order; swapping two of the same type would still compile. The second entry is false
  // only for measure::Unknown.
  static constexpr MeasureKernels value{
      Measure::kMetric,
      !std::is_same_v<Measure, measure::Unknown>,
      Measure::kByteScreen,
      kKeepsTriangle<Measure>,
      [](const double* a, const double* b, std::uint32_t n) { return MeasureDistance<Measure>(a, b, n); },
      [](const sweep::ColumnRows& rows, std::uint32_t numInputs, std::size_t begin, const double* probe, float* d) {
        sweep::ChunkDistances<Measure>(rows, numInputs, begin, probe, d);
      },
      [](InstanceTable& t, const LearningParameters& lp, const sweep::ColumnRows& rows, std::size_t begin,
         std::size_t end) { sweep::ScalarRadiiTile<Measure>(t, lp, rows, begin, end); },
      [](const KdTree& tree, const double* p, float& best, std::uint32_t& at) { tree.Nearest<Measure>(p, best, at); },
      [](const KdTree& tree, const double* p, double radius, std::uint32_t skip, const unsigned char* live,
         std::vector<std::uint32_t>& out) {
        // A null live means no row is filtered out. Testing it once here spares the visitor a test
        // for each row found. Both branches append to out without clearing it.
        if (live == nullptr) {
          tree.Within<Measure>(p, radius, [&](std::uint32_t k) {
            if (k != skip) out.push_back(k);
          });
        } else {
          // live is indexed by the same k the tree reports, so it needs an entry for every such
          // row.
          tree.Within<Measure>(p, radius, [&](std::uint32_t k) {
            if (k != skip && live[k]) out.push_back(k);
          });
        }
      },
      [](const KdTree& tree, const double* p, double radius, std::uint32_t skipPosition, std::uint32_t skip,
         const unsigned char* live) {
        // The count comes in two parts: what CountWithin returns, and the rows it hands to the
        // visitor, which are checked here one by one. If it returns 40 and visits 5 rows, of which
        // one is skip and another is not live, the result is 43. Unlike the kernel above, live
        // must not be null once a row is visited.
        std::uint32_t across = 0;
        const std::uint32_t whole = tree.CountWithin<Measure>(
            p, radius, skipPosition, [&](std::uint32_t k) { across += (k != skip && live[k]) ? 1u : 0u; });
        return whole + across;
      },
      [](KdTree& tree, const std::vector<double>& radius) { tree.AttachRadii<Measure>(radius); },
      [](const KdTree& tree, const double* p) { return tree.LowestContaining<Measure>(p); },
      [](const KdTree& tree, const double* p, double radius) { return tree.LowestWithin<Measure>(p, radius); },
      [](const CountingTree& tree, const BallQuery& ball) { return tree.Count(BallTest<Measure>{ball}); },
      [](const CountingTree& tree, const BallQuery& ball, VisitRef<std::size_t> visit) {
        tree.ForEach(BallTest<Measure>{ball}, visit);
      },
      [](const BallQuery& ball, const double* x) { return BallTest<Measure>{ball}.Point(x); },
      [](const InstanceTable& t, const double* x) { return scores::Choose<scores::RadiusScores<Measure>>(t, x); },
      [](const InstanceTable& t, std::uint32_t at, const double* x) {
        float score = 0.0f;
        scores::RadiusScores<Measure>::template Score<1>(t, at, x, &score);
        return score;
      },
  };
};

/// The kernels of the measure struct Measure.
template <class Measure>
inline constexpr const MeasureKernels& kKernelsOf = KernelsOf<Measure>::value;

}  // namespace velk

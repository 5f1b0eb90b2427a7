// The inner loops of the training sweeps. Rows are copied column by column
// (one contiguous run of values per feature) and grouped by output class, so
// that one row is compared with a chunk of rows at once, each lane doing the
// very steps of InputDistance and OutputsAgree in the same order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "learn/distance.h"
#include "learn/learning_parameters.h"
#include "store/instance_table.h"

namespace velk::sweep {

/// Rows compared with one row at a time.
inline constexpr std::size_t kChunk = 256;
/// Rows per block of work: one block's probes share every chunk they read.
inline constexpr std::size_t kTile = 64;

/// Relation of a probe's class to a segment of rows.
enum class Relation { Disagree, Agree, Mixed };

/// A run of positions [begin, end) whose outputs all relate to a probe alike
/// (or Mixed: decided pair by pair).
struct Segment {
  std::size_t begin;
  std::size_t end;
  Relation relation;
};

/// A set of table rows held column by column, grouped by output class.
/// Position p holds table row `row[p]`; within a class positions follow the
/// row order.
class ColumnRows {
 public:
  /// Groups `rows` (ascending table indices). Outputs that are equal bit for
  /// bit form one class, classes agreeing within `delta`; with more than
  /// `maxClasses` classes the rows stay in order as one segment whose
  /// agreement is decided pair by pair.
  ColumnRows(const InstanceTable& table, double delta, const std::vector<std::uint32_t>& rows, std::size_t maxClasses);

  std::size_t size() const { return row.size(); }
  const double* column(std::uint32_t f) const { return columns_.data() + f * stride_; }
  /// The segments to visit for a probe at position p, all of them.
  const std::vector<Segment>& SegmentsOf(std::size_t p) const {
    return grouped_ ? segments_[classOf_[p]] : segments_[0];
  }
  bool SameClass(std::size_t p, std::size_t q) const { return !grouped_ || classOf_[p] == classOf_[q]; }

  std::vector<std::uint32_t> row;  ///< table row of each position

 private:
  bool grouped_ = false;
  std::size_t stride_ = 0;
  std::vector<double> columns_;               // columns_[f * stride_ + p], zero padded
  std::vector<std::uint32_t> classOf_;        // per position
  std::vector<std::vector<Segment>> segments_;  // per class (or one, Mixed)
};

/// Agreement of the probe's outputs with each of `len` positions from `begin`
/// (Mixed segments only); the lanes past `len` get 0.
inline void ChunkAgreement(const InstanceTable& table, double delta, const ColumnRows& rows, const double* probeOutputs,
                           std::size_t begin, std::size_t len, unsigned char* agree) {
  const std::uint32_t numOutputs = table.NumOutputs;
  for (std::size_t j = 0; j < len; ++j) {
    agree[j] = static_cast<unsigned char>(
        OutputsAgree(probeOutputs, table.outputs(rows.row[begin + j]), numOutputs, delta));
  }
  for (std::size_t j = len; j < kChunk; ++j) agree[j] = 0;
}

/// InputDistance from `probe` to the kChunk positions from `begin`, lane by
/// lane with the steps of Measure. Lanes past the rows hold padding.
template <class Measure>
inline void ChunkDistances(const ColumnRows& rows, std::uint32_t numInputs, std::size_t begin, const double* probe,
                           float* d) {
  double acc[kChunk];
  for (std::size_t j = 0; j < kChunk; ++j) acc[j] = Measure::Start();
  for (std::uint32_t f = 0; f < numInputs; ++f) {
    const double* x = rows.column(f) + begin;
    const double p = probe[f];
    for (std::size_t j = 0; j < kChunk; ++j) acc[j] = Measure::Accumulate(acc[j], p, x[j]);
  }
  for (std::size_t j = 0; j < kChunk; ++j) d[j] = Measure::Finish(acc[j]);
}

/// 1 in each of `len` lanes whose row lies in the box `radius` around
/// `probe` (every feature within, border included), else 0.
inline void ChunkInBox(const ColumnRows& rows, std::uint32_t numInputs, std::size_t begin, std::size_t len,
                       const double* probe, const double* radius, unsigned char* inside) {
  for (std::size_t j = 0; j < kChunk; ++j) inside[j] = j < len ? 1 : 0;
  for (std::uint32_t f = 0; f < numInputs; ++f) {
    const double* x = rows.column(f) + begin;
    const double p = probe[f];
    const double r = radius[f];
    for (std::size_t j = 0; j < kChunk; ++j) inside[j] &= static_cast<unsigned char>(std::fabs(p - x[j]) <= r);
  }
}

/// The end of the run of positions from `begin` (below `end`) whose class is
/// that of `begin`: they visit the same segments.
inline std::size_t RunEnd(const ColumnRows& rows, std::size_t begin, std::size_t end) {
  std::size_t runEnd = begin + 1;
  while (runEnd < end && rows.SameClass(begin, runEnd)) ++runEnd;
  return runEnd;
}

/// VELK-1 radii of the positions [begin, end), at most kTile of them, under
/// Measure: radius = (nearest conflicting distance - EPSILON) * ALPHA.
template <class Measure>
void ScalarRadiiTile(InstanceTable& t, const LearningParameters& lp, const ColumnRows& rows, std::size_t begin,
                     std::size_t end) {
  const std::uint32_t numInputs = t.NumInputs;
  constexpr std::size_t kLanes = 8;
  alignas(64) float d[kChunk];
  unsigned char agree[kChunk];
  float lanes[kTile][kLanes];
  for (std::size_t runBegin = begin; runBegin < end;) {
    const std::size_t runEnd = RunEnd(rows, runBegin, end);
    for (std::size_t p = runBegin; p < runEnd; ++p) std::fill_n(lanes[p - runBegin], kLanes, kUnboundedRadiusSingle);
    for (const Segment& seg : rows.SegmentsOf(runBegin)) {
      if (seg.relation == Relation::Agree) continue;
      for (std::size_t c = seg.begin; c < seg.end; c += kChunk) {
        const std::size_t len = std::min(kChunk, seg.end - c);
        for (std::size_t p = runBegin; p < runEnd; ++p) {
          const std::uint32_t i = rows.row[p];
          ChunkDistances<Measure>(rows, numInputs, c, t.inputs(i), d);
          // Lanes that do not count are set to the start value 1e8, which can
          // never lower the minimum.
          if (seg.relation == Relation::Mixed) {
            ChunkAgreement(t, lp.DELTA, rows, t.outputs(i), c, len, agree);
            for (std::size_t j = 0; j < len; ++j) d[j] = agree[j] ? kUnboundedRadiusSingle : d[j];
          }
          for (std::size_t j = len; j < kChunk; ++j) d[j] = kUnboundedRadiusSingle;
          float* m = lanes[p - runBegin];
          for (std::size_t j = 0; j < kChunk; j += kLanes) {
            for (std::size_t l = 0; l < kLanes; ++l) m[l] = d[j + l] < m[l] ? d[j + l] : m[l];
          }
        }
      }
    }
    for (std::size_t p = runBegin; p < runEnd; ++p) {
      // The nearest distance starts at 1e8 (exact in single precision) and
      // only strictly smaller distances replace it.
      float m = kUnboundedRadiusSingle;
      for (const float v : lanes[p - runBegin]) m = v < m ? v : m;
      // A table without inputs has no element to hold the radius.
      if (numInputs != 0) t.radii(rows.row[p])[0] = (static_cast<double>(m) - lp.EPSILON) * lp.ALPHA;
    }
    runBegin = runEnd;
  }
}

}  // namespace velk::sweep

// Grouping rows by output class and copying them column by column.
#include "learn/sweep_kernels.h"

#include <bit>
#include <map>

namespace velk::sweep {

// Turns a list of table rows into a column-major copy ordered by output class, so that a sweep can
// compare one row with long runs of others. Rows are numbered by class first, then given positions
// by a stable counting sort, and the segment lists are built from the class boundaries. The inputs
// are copied last, because they are stored by final position.
ColumnRows::ColumnRows(const InstanceTable& t, double delta, const std::vector<std::uint32_t>& rows,
                       std::size_t maxClasses) {
  const std::size_t n = rows.size();
  const std::uint32_t numOutputs = t.NumOutputs;

  // Classes: outputs equal bit for bit. Agreement depends on the values only,
  // so one representative decides it for a whole class.
  std::map<std::vector<std::uint64_t>, std::uint32_t> classes;
  std::vector<std::uint32_t> rowClass(n);
  std::vector<std::uint32_t> representative;
  std::vector<std::uint64_t> key(numOutputs);
  grouped_ = true;
  for (std::size_t k = 0; k < n && grouped_; ++k) {
    const double* o = t.outputs(rows[k]);
    for (std::uint32_t q = 0; q < numOutputs; ++q) key[q] = std::bit_cast<std::uint64_t>(o[q]);
    // The candidate id is the next free class number; for a key already present, emplace keeps the
    // stored id. Keys are bit patterns, so +0 and -0 land in different classes.
    auto [it, added] = classes.emplace(key, static_cast<std::uint32_t>(representative.size()));
    if (added) {
      if (representative.size() == maxClasses) {
        grouped_ = false;
        break;
      }
      representative.push_back(rows[k]);
    }
    rowClass[k] = it->second;
  }

  std::vector<std::size_t> position(n);
  if (grouped_) {
    const std::size_t numClasses = representative.size();
    std::vector<std::size_t> start(numClasses + 1, 0);
    // Counts go one slot up so that the running sum turns them into class starts: classes 0, 1, 0
    // count to {0, 2, 1} and sum to {0, 2, 3}, giving positions 0, 2, 1.
    for (std::size_t k = 0; k < n; ++k) ++start[rowClass[k] + 1];
    for (std::size_t c = 0; c < numClasses; ++c) start[c + 1] += start[c];
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t k = 0; k < n; ++k) position[k] = next[rowClass[k]]++;
    classOf_.resize(n);
    for (std::size_t k = 0; k < n; ++k) classOf_[position[k]] = rowClass[k];
    segments_.resize(numClasses);
    for (std::size_t a = 0; a < numClasses; ++a) {
      for (std::size_t b = 0; b < numClasses; ++b) {
        const Relation r = OutputsAgree(t.outputs(representative[a]), t.outputs(representative[b]), numOutputs, delta)
                               ? Relation::Agree
                               : Relation::Disagree;
        std::vector<Segment>& list = segments_[a];
        // Neighbouring classes with the same relation fuse into one run, so a probe visits fewer,
        // longer segments.
        if (!list.empty() && list.back().relation == r && list.back().end == start[b]) {
          list.back().end = start[b + 1];
        } else if (start[b] != start[b + 1]) {
          list.push_back(Segment{start[b], start[b + 1], r});
        }
      }
    }
  } else {
    for (std::size_t k = 0; k < n; ++k) position[k] = k;
    segments_.assign(1, std::vector<Segment>{});
    if (n != 0) segments_[0].push_back(Segment{0, n, Relation::Mixed});
  }

  row.resize(n);
  for (std::size_t k = 0; k < n; ++k) row[position[k]] = rows[k];
  // Leaves at least kChunk padded slots after the last row, rounded up to a multiple of 8 (n = 10
  // gives 272), so a full chunk starting at any row stays inside its column.
  stride_ = (n + kChunk + 7) / 8 * 8;
  columns_.assign(static_cast<std::size_t>(t.NumInputs) * stride_, 0.0);
  for (std::size_t p = 0; p < n; ++p) {
    const double* x = t.inputs(row[p]);
    for (std::uint32_t f = 0; f < t.NumInputs; ++f) columns_[f * stride_ + p] = x[f];
  }
}

}  // namespace velk::sweep

// The vote of the nearest instances for an example outside every
// neighbourhood.
#include <algorithm>
#include <cstring>
#include <vector>

#include "learn/classification.h"

namespace velk {
namespace {

// Scores the active rows against the example, keeps the lowest-scoring few and lets them vote,
// grouped by identical outputs. A vote weighs the reciprocal of its score, and zero scores are
// counted apart. The answer is a row number, the nearest voter of the winning group.
struct Neighbour {
  float score;
  std::uint32_t row;
};

bool SameOutputs(const InstanceTable& t, std::uint32_t a, std::uint32_t b) {
  // Compares bytes, so 0.0 and -0.0 count as different outputs.
  return std::memcmp(t.outputs(a), t.outputs(b), sizeof(double) * t.NumOutputs) == 0;
}

}  // namespace

std::optional<std::uint32_t> FallbackVote(const Workbench& wb, const double* x, std::uint32_t votes) {
  return FallbackVote(wb, x, votes, KernelsFor(wb.settings.DistanceMeasure));
}

std::optional<std::uint32_t> FallbackVote(const Workbench& wb, const double* x, std::uint32_t votes,
                                          const MeasureKernels& measure) {
  const InstanceTable& t = wb.table;
  std::vector<Neighbour> near;
  for (std::uint32_t i = 0; i < t.NumInstances; ++i) {
    if (t.activeFlags[i] == 0) continue;
    const float score = ExampleScore(wb, i, x, measure);
    // A NaN score fails this test too, which keeps the sort's ordering valid.
    if (score < kClassifyStartScore) near.push_back(Neighbour{score, i});
  }
  if (near.empty()) return std::nullopt;
  const auto nearer = [](const Neighbour& a, const Neighbour& b) {
    // Row numbers break ties, so the voters kept do not depend on the sort.
    return a.score != b.score ? a.score < b.score : a.row < b.row;
  };
  // Zero votes act as one.
  const std::size_t k = std::min<std::size_t>(std::max<std::uint32_t>(votes, 1), near.size());
  std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(k), near.end(), nearer);
  near.resize(k);
  // Each class's weight, kept at its nearest member; a distance of 0 counts
  // before any sum of finite weights.
  std::vector<std::size_t> leaders;
  std::vector<double> weights;
  std::vector<std::size_t> exact;
  for (std::size_t n = 0; n < near.size(); ++n) {
    std::size_t c = 0;
    while (c < leaders.size() && !SameOutputs(t, near[leaders[c]].row, near[n].row)) ++c;
    if (c == leaders.size()) {
      // Voters come nearest first, so the one that opens a class is its nearest.
      leaders.push_back(n);
      weights.push_back(0.0);
      exact.push_back(0);
    }
    if (near[n].score == 0.0f) {
      ++exact[c];
    } else {
      weights[c] += 1.0 / static_cast<double>(near[n].score);
    }
  }
  std::size_t best = 0;
  for (std::size_t c = 1; c < leaders.size(); ++c) {
    // Strict comparisons leave a full tie with the class met first: scores 1 (A), 2 and 2 (B)
    // weigh 1.0 against 0.5 + 0.5, and A stays.
    if (exact[c] != exact[best] ? exact[c] > exact[best] : weights[c] > weights[best]) best = c;
  }
  return near[leaders[best]].row;
}

}  // namespace velk

// Pruning passes with coverage counted once per candidate and kept up to date.
#include "learn/pruning.h"

#include <cmath>
#include <vector>

#include "learn/distance.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {

namespace {

// Whether row i's neighbourhood holds row j with agreeing outputs; the flags
// of j are the caller's concern.
bool Holds(const Workbench& wb, std::uint32_t i, std::uint32_t j) {
  const InstanceTable& t = wb.table;
  if (OutputsAgree(wb, j, i) != 1) return false;
  if (wb.settings.LEARN_MODE == kVelk1) {
    // Without inputs every distance is 0 and a row has no element to keep a
    // radius in: like classification, the neighbourhood holds every row.
    if (t.NumInputs == 0) return true;
    return static_cast<double>(InputDistance(wb, t.inputs(j), t.inputs(i))) <= t.radii(i)[0];
  }
  const double* xi = t.inputs(i);
  const double* xj = t.inputs(j);
  const double* ri = t.radii(i);
  for (std::uint32_t f = 0; f < t.NumInputs; ++f) {
    if (!(std::fabs(xi[f] - xj[f]) <= ri[f])) return false;
  }
  return true;
}

}  // namespace

int Covers(const Workbench& wb, std::uint32_t i, std::uint32_t j) {
  const InstanceTable& t = wb.table;
  if (j == i || t.active(j) != 1 || t.processed(j) != 0) return 0;
  return Holds(wb, i, j) ? 1 : 0;
}

std::uint32_t CountCovered(const Workbench& wb, std::uint32_t i) {
  std::uint32_t count = 0;
  for (std::uint32_t j = 0; j < wb.table.NumInstances; ++j) count += static_cast<std::uint32_t>(Covers(wb, i, j));
  return count;
}

void RemoveCovered(Workbench& wb, std::uint32_t i, std::string& log) {
  for (std::uint32_t j = 0; j < wb.table.NumInstances; ++j) {
    if (Covers(wb, i, j)) {
      wb.table.active(j) = 0;
      ++wb.results.NumRemoved;
      AppendFormat(log, " %u ", j);
    }
  }
}

void PruneInstances(Workbench& wb, std::string& log) {
  InstanceTable& t = wb.table;
  const std::uint32_t n = t.NumInstances;
  std::vector<std::uint32_t> counts(n, 0);
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (t.active(i) == 1 && t.processed(i) == 0) candidates.push_back(i);
  }
  for (const std::uint32_t i : candidates) counts[i] = CountCovered(wb, i);

  std::vector<std::uint32_t> gone;
  for (std::uint32_t k = 0;; ++k) {
    SetDisplayColour(wb, Colour::Blue);
    if (wb.settings.DisplayInfo) {
      ShowCaption(wb, Bar::One, Format("Processing Instances at Iteration %4d.", static_cast<int>(k)));
      ShowCaption(wb, Bar::Two, "Instance Storage Savings");
      if (n != 0) {
        ShowProgress(wb, Bar::One, Colour::Red, n, n);
        ShowProgress(wb, Bar::Two, Colour::Green, wb.results.NumRemoved, n);
      }
    }
    std::uint32_t best = 0;
    std::uint32_t keeper = n;
    for (const std::uint32_t i : candidates) {
      if (counts[i] > best) {
        best = counts[i];
        keeper = i;
      }
    }
    if (keeper == n) return;
    gone.clear();
    for (const std::uint32_t j : candidates) {
      if (j != keeper && Holds(wb, keeper, j)) gone.push_back(j);
    }
    for (const std::uint32_t j : gone) {
      t.active(j) = 0;
      ++wb.results.NumRemoved;
      AppendFormat(log, " %u ", j);
    }
    t.processed(keeper) = 1;
    gone.push_back(keeper);
    std::size_t kept = 0;
    for (const std::uint32_t i : candidates) {
      if (t.active(i) == 1 && t.processed(i) == 0) candidates[kept++] = i;
    }
    candidates.resize(kept);
    for (const std::uint32_t j : gone) {
      for (const std::uint32_t i : candidates) {
        if (Holds(wb, i, j)) --counts[i];
      }
    }
  }
}

}  // namespace velk

// Copying the kept rows and classifying batches of examples over them. The
// copy keeps the rows' order, so the lowest-row tie rule picks the same row.
#include "learn/kept_rows.h"

#include <algorithm>
#include <new>

#include "learn/classification.h"
#include "learn/parallel.h"

namespace velk {

KeptRows::KeptRows(const Workbench& wb, unsigned workers) : full_(wb), workers_(workers) {
  const InstanceTable& t = wb.table;
  try {
    const auto active = static_cast<std::size_t>(
        std::count_if(t.activeFlags.begin(), t.activeFlags.begin() + t.NumInstances, [](int a) { return a != 0; }));
    // Nothing removed: the copy would be the table itself.
    if (active == t.NumInstances) return;
    rows_.reserve(active);
    for (std::uint32_t i = 0; i < t.NumInstances; ++i) {
      if (t.activeFlags[i] != 0) rows_.push_back(i);
    }
    kept_.settings = wb.settings;
    InstanceTable& k = kept_.table;
    k.Reshape(t.NumInputs, t.NumOutputs, static_cast<std::uint32_t>(rows_.size()));
    ResetInstanceFlags(k);
    constexpr std::size_t kRowsPerBlock = 4096;
    auto copy = [&](std::size_t b, unsigned) {
      const std::size_t end = std::min(rows_.size(), (b + 1) * kRowsPerBlock);
      for (std::size_t q = b * kRowsPerBlock; q < end; ++q) {
        std::copy_n(t.inputs(rows_[q]), t.NumInputs, k.inputs(q));
        std::copy_n(t.radii(rows_[q]), t.NumInputs, k.radii(q));
        std::copy_n(t.outputs(rows_[q]), t.NumOutputs, k.outputs(q));
      }
    };
    ParallelBlocks((rows_.size() + kRowsPerBlock - 1) / kRowsPerBlock, workers, copy, [](std::size_t) {});
    copied_ = true;
  } catch (const std::bad_alloc&) {
    // The removed rows are skipped one by one instead.
    ReleaseInstances(kept_.table);
    std::vector<std::uint32_t>().swap(rows_);
  }
}

void KeptRows::ClassifyOne(const double* x, std::optional<std::uint32_t>& chosen, double* confidence) const {
  if (!copied_) {
    chosen = ClassifyExample(full_, x);
  } else {
    const std::optional<std::uint32_t> q = ClassifyExample(kept_, x);
    chosen = q ? std::optional<std::uint32_t>(rows_[*q]) : std::nullopt;
  }
  if (confidence != nullptr && chosen) *confidence = ConfidenceFactor(full_, *chosen, x);
}

}  // namespace velk

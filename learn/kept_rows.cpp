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
    for (std::uint32_t i = 0; i < t.NumInstances; ++i) {
      if (t.activeFlags[i] != 0) rows_.push_back(i);
    }
    // Nothing removed: the copy would be the table itself.
    if (rows_.size() == t.NumInstances) {
      std::vector<std::uint32_t>().swap(rows_);
      return;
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

void KeptRows::Classify(const double* examples, std::size_t stride, std::size_t count,
                        std::optional<std::uint32_t>* chosen, double* confidence) const {
  // Small blocks: an example's cost varies with how soon an instance
  // contains it, and the threads share the last blocks more evenly.
  constexpr std::size_t kPerBlock = 4;
  auto block = [&](std::size_t b, unsigned) {
    const std::size_t end = std::min(count, (b + 1) * kPerBlock);
    for (std::size_t e = b * kPerBlock; e < end; ++e) {
      const double* x = examples + e * stride;
      if (!copied_) {
        chosen[e] = ClassifyExample(full_, x);
      } else {
        const std::optional<std::uint32_t> q = ClassifyExample(kept_, x);
        chosen[e] = q ? std::optional<std::uint32_t>(rows_[*q]) : std::nullopt;
      }
      if (confidence != nullptr && chosen[e]) confidence[e] = ConfidenceFactor(full_, *chosen[e], x);
    }
  };
  ParallelBlocks((count + kPerBlock - 1) / kPerBlock, workers_, block, [](std::size_t) {});
}

}  // namespace velk

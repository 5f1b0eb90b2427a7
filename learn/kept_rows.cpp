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
    kept_.settings = wb.settings;
    InstanceTable& k = kept_.table;
    k.Reshape(t.NumInputs, t.NumOutputs, static_cast<std::uint32_t>(rows_.size()));
    ResetInstanceFlags(k);
    for (std::size_t q = 0; q < rows_.size(); ++q) {
      std::copy_n(t.inputs(rows_[q]), t.NumInputs, k.inputs(q));
      std::copy_n(t.radii(rows_[q]), t.NumInputs, k.radii(q));
      std::copy_n(t.outputs(rows_[q]), t.NumOutputs, k.outputs(q));
    }
    copied_ = true;
  } catch (const std::bad_alloc&) {
    // The removed rows are skipped one by one instead.
    ReleaseInstances(kept_.table);
    std::vector<std::uint32_t>().swap(rows_);
  }
}

void KeptRows::Classify(const double* examples, std::size_t stride, std::size_t count,
                        std::optional<std::uint32_t>* chosen) const {
  constexpr std::size_t kPerBlock = 16;
  auto block = [&](std::size_t b, unsigned) {
    const std::size_t end = std::min(count, (b + 1) * kPerBlock);
    for (std::size_t e = b * kPerBlock; e < end; ++e) {
      if (!copied_) {
        chosen[e] = ClassifyExample(full_, examples + e * stride);
        continue;
      }
      const std::optional<std::uint32_t> q = ClassifyExample(kept_, examples + e * stride);
      chosen[e] = q ? std::optional<std::uint32_t>(rows_[*q]) : std::nullopt;
    }
  };
  ParallelBlocks((count + kPerBlock - 1) / kPerBlock, workers_, block, [](std::size_t) {});
}

}  // namespace velk

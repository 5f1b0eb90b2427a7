// Copying the kept rows and classifying examples over them, by a scan in
// their order or through the index. The copy keeps the rows' order, so the
// lowest-row tie rule picks the same row.
#include "learn/kept_rows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "learn/classification.h"
#include "learn/index/kd_tree.h"
#include "learn/measure_kernels.h"
#include "learn/parallel.h"

namespace velk {
namespace {

// Examples scanned before the scans' average may turn the rest to the index.
constexpr std::uint64_t kProbeExamples = 32;

std::uint64_t Nanos(std::chrono::steady_clock::time_point since) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - since).count());
}

bool AllFinite(const double* x, std::uint32_t n) {
  for (std::uint32_t f = 0; f < n; ++f) {
    if (!std::isfinite(x[f])) return false;
  }
  return true;
}

// Whether the index may answer classification over `rows` rows of `t`:
// VELK-2 (whose fallback is always the city-block sum) or a VELK-1 measure
// the index bounds, inputs within the index's bounds, and enough rows.
bool Indexable(const InstanceTable& t, std::size_t rows, const Settings& settings, const MeasureKernels& measure,
               const TrainingTuning& tuning) {
  const bool measured = settings.LEARN_MODE == LearnMode::Velk2 || measure.indexed;
  return measured && tuning.indexes && t.NumInputs >= 1 && t.NumInputs <= tuning.indexMaxInputs && rows != 0 &&
         rows >= tuning.classifyIndexRows;
}

}  // namespace

KeptRows::~KeptRows() = default;

KeptRows::KeptRows(const Workbench& wb, unsigned workers)
    : KeptRows(wb, workers, KernelsFor(wb.settings.DistanceMeasure)) {}

KeptRows::KeptRows(const Workbench& wb, unsigned workers, const MeasureKernels& measure)
    : full_(wb), workers_(workers), measure_(measure) {
  const InstanceTable& t = wb.table;
  try {
    const auto active = static_cast<std::size_t>(
        std::count_if(t.activeFlags.begin(), t.activeFlags.begin() + t.NumInstances, [](int a) { return a != 0; }));
    const TrainingTuning& tuning = wb.training.tuning;
    indexable_ = Indexable(t, active, wb.settings, measure, tuning);
    // Tests have every example go through the index.
    const bool always = indexable_ && tuning.classifyIndexRows == 0;
    tried_.store(always || !tuning.classifyIndexTrial, std::memory_order_relaxed);
    count_ = t.NumInstances;
    // Nothing removed: the copy would be the table itself.
    if (active == t.NumInstances) {
      if (always) BuildIndex();
      return;
    }
    rows_.reserve(active);
    for (std::uint32_t i = 0; i < t.NumInstances; ++i) {
      if (t.activeFlags[i] != 0) rows_.push_back(i);
    }
    kept_.settings = wb.settings;
    kept_.training = wb.training;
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
    count_ = k.NumInstances;
    if (always) BuildIndex();
  } catch (const std::bad_alloc&) {
    // The removed rows are skipped one by one instead.
    ReleaseInstances(kept_.table);
    std::vector<std::uint32_t>().swap(rows_);
    copied_ = false;
    count_ = t.NumInstances;
    // The index holds only active rows: it would need the copy.
    indexable_ = false;
  }
}

void KeptRows::BuildIndex() const {
  decided_.store(true, std::memory_order_relaxed);
  const Workbench& wb = scanned();
  const InstanceTable& t = wb.table;
  try {
    // Only active rows are indexed; when nothing was copied, all are.
    std::vector<std::uint32_t> all(t.NumInstances);
    for (std::uint32_t i = 0; i < t.NumInstances; ++i) all[i] = i;
    if (!AllInputsFinite(t, all)) return;
    // On this thread alone; the others go on scanning meanwhile.
    auto tree = std::make_unique<KdTree>(t, all, 1, wb.training.tuning.indexLeafRows);
    tree->AllowVectorUnit(wb.training.tuning.vectorUnit);
    if (wb.settings.LEARN_MODE == LearnMode::Velk2) {
      tree->AttachBoxes(t.radiusValues);
    } else {
      // An example scores 0, and so is taken as contained, wherever its
      // distance is within the radius or is 0: a radius below 0 (or NaN)
      // acts as 0.
      std::vector<double> radius(t.NumInstances);
      for (std::uint32_t i = 0; i < t.NumInstances; ++i) radius[i] = t.radii(i)[0] > 0.0 ? t.radii(i)[0] : 0.0;
      measure_.attachRadii(*tree, radius);
    }
    owned_ = std::move(tree);
    index_.store(owned_.get(), std::memory_order_release);
  } catch (const std::bad_alloc&) {
    // The examples are scanned instead.
  }
}

std::optional<std::uint32_t> KeptRows::ClassifyByIndex(const KdTree& index, const double* x) const {
  const bool box = scanned().settings.LEARN_MODE == LearnMode::Velk2;
  // VELK-2 falls back on the city-block sum whatever the measure.
  const MeasureKernels& measure = box ? KernelsFor(Metric::CityBlock) : measure_;
  // A VELK-2 row at a city-block sum of 0 scores 0 as a containing one does.
  std::uint32_t at = box ? std::min(index.LowestInBox(x), measure.lowestWithin(index, x, 0.0))
                         : measure.lowestContaining(index, x);
  if (at == KdTree::kNone) {
    // Nothing contains the example: the nearest row, the lowest of those
    // as near, unless even it is 1e8 or farther.
    float nearest = kClassifyStartScore;
    std::uint32_t unused = KdTree::kNone;
    measure.nearest(index, x, nearest, unused);
    if (!(nearest < kClassifyStartScore)) return std::nullopt;
    at = measure.lowestWithin(index, x, nearest);
  }
  if (at == KdTree::kNone) return std::nullopt;
  return at;
}

void KeptRows::CountScan(const double* x, const std::optional<std::uint32_t>& at, std::uint64_t nanos) const {
  const Workbench& wb = scanned();
  // The scan stops at the first row that scores 0; otherwise it reads them all.
  const std::uint64_t read = at && ScoresZero(wb, *at, x, measure_) ? std::uint64_t{*at} + 1 : count_;
  bool build = false;
  {
    const std::lock_guard<std::mutex> lock(probing_);
    if (scans_ == kProbeExamples) return;
    rowsRead_ += read;
    scanNanos_ += nanos;
    if (++scans_ < kProbeExamples) return;
    build = 2 * rowsRead_ > kProbeExamples * std::uint64_t{count_};
  }
  if (build) {
    BuildIndex();
  } else {
    decided_.store(true, std::memory_order_relaxed);
  }
}

void KeptRows::CountTrial(std::uint64_t nanos) const {
  const std::lock_guard<std::mutex> lock(probing_);
  if (trials_ == kProbeExamples) return;
  trialNanos_ += nanos;
  if (++trials_ < kProbeExamples) return;
  tried_.store(true, std::memory_order_relaxed);
  // The tree stays until the end: other threads may still be in it.
  if (trialNanos_ > scanNanos_) index_.store(nullptr, std::memory_order_release);
}

void KeptRows::ClassifyOne(const double* x, std::optional<std::uint32_t>& chosen, double* confidence) const {
  std::optional<std::uint32_t> at;
  const KdTree* index = index_.load(std::memory_order_acquire);
  if (index != nullptr && AllFinite(x, full_.table.NumInputs)) {
    if (tried_.load(std::memory_order_relaxed)) {
      at = ClassifyByIndex(*index, x);
    } else {
      const auto start = std::chrono::steady_clock::now();
      at = ClassifyByIndex(*index, x);
      CountTrial(Nanos(start));
    }
  } else if (indexable_ && !decided_.load(std::memory_order_relaxed)) {
    const auto start = std::chrono::steady_clock::now();
    at = ClassifyExample(scanned(), x, measure_);
    CountScan(x, at, Nanos(start));
  } else {
    at = ClassifyExample(scanned(), x, measure_);
  }
  const Workbench& rows = scanned();
  if (at && rows.settings.FallbackVotes >= 2 && !ScoresZero(rows, *at, x, measure_)) {
    at = FallbackVote(rows, x, rows.settings.FallbackVotes, measure_);
  }
  chosen = copied_ && at ? std::optional<std::uint32_t>(rows_[*at]) : at;
  if (confidence != nullptr && chosen) *confidence = ConfidenceFactor(full_, *chosen, x, measure_);
}

}  // namespace velk

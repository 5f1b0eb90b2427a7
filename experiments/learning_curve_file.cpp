// One line per size; a size whose training part was empty ran nothing and
// gets no line.
#include "experiments/learning_curve_file.h"

#include <algorithm>

#include "experiments/accuracy_spread.h"
#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/text_format.h"

namespace velk {

// Lays out the accuracies of a random test as comma-separated text, one line per training-set
// size. CurveOf first copies the figures of each run into CurveSize points, and SaveLearningCurve
// then passes WriteLearningCurve to WriteFileAtomically as the step that fills the file. The
// number of run columns comes from the size with the most runs, so it has to be known before the
// heading is written.
void WriteLearningCurve(std::ostream& out, const std::vector<CurveSize>& sizes) {
  std::size_t runs = 0;
  for (const CurveSize& size : sizes) runs = std::max(runs, size.accuracies.size());
  out << "size";
  for (std::size_t r = 1; r <= runs; ++r) out << ",run" << r;
  out << ",mean,sd,min,max,mean_kept\n";
  for (const CurveSize& size : sizes) {
    if (size.accuracies.empty()) continue;
    out << size.partitionSize;
    // A size with fewer runs still writes its commas, so the mean stays in its column: with runs =
    // 3 and two accuracies, the third cell is empty.
    for (std::size_t r = 0; r < runs; ++r) {
      out << ',';
      if (r < size.accuracies.size()) out << Format("%.6f", size.accuracies[r]);
    }
    const AccuracySpread spread = SpreadOf(size.accuracies);
    double kept = 0.0;
    for (const std::uint32_t k : size.kept) kept += k;
    // Without the check an empty list would divide 0 by 0; it gives 0 instead.
    if (!size.kept.empty()) kept /= static_cast<double>(size.kept.size());
    out << Format(",%.6f,%.6f,%.6f,%.6f,%.6f\n", spread.mean, spread.sd, spread.min, spread.max, kept);
  }
}

Status SaveLearningCurve(const std::vector<CurveSize>& sizes, const std::string& resultBase) {
  return WriteFileAtomically(WithExtension(resultBase, ".curve.csv"), "learning curve", [&](std::ostream& out) {
    WriteLearningCurve(out, sizes);
    return Status::Ok();
  });
}

std::vector<CurveSize> CurveOf(const RandomTestFigures& figures) {
  std::vector<CurveSize> sizes;
  for (const PartitionSizeFigures& size : figures.sizes) {
    CurveSize point;
    point.partitionSize = size.partitionSize;
    for (const RunFigures& run : size.runs) {
      point.accuracies.push_back(run.accuracy);
      point.kept.push_back(run.kept);
    }
    sizes.push_back(std::move(point));
  }
  return sizes;
}

Status SaveLearningCurve(const RandomTestFigures& figures, const std::string& resultBase) {
  return SaveLearningCurve(CurveOf(figures), resultBase);
}

}  // namespace velk

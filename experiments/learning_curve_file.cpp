// One line per size; a size whose training part was empty ran nothing and
// gets no line.
#include "experiments/learning_curve_file.h"

#include <algorithm>
#include <fstream>

#include "experiments/accuracy_spread.h"
#include "store/file_names.h"
#include "store/text_format.h"

namespace velk {

void WriteLearningCurve(std::ostream& out, const std::vector<CurveSize>& sizes) {
  std::size_t runs = 0;
  for (const CurveSize& size : sizes) runs = std::max(runs, size.accuracies.size());
  out << "size";
  for (std::size_t r = 1; r <= runs; ++r) out << ",run" << r;
  out << ",mean,sd,min,max,mean_kept\n";
  for (const CurveSize& size : sizes) {
    if (size.accuracies.empty()) continue;
    out << size.partitionSize;
    for (std::size_t r = 0; r < runs; ++r) {
      out << ',';
      if (r < size.accuracies.size()) out << Format("%.6f", size.accuracies[r]);
    }
    const AccuracySpread spread = SpreadOf(size.accuracies);
    double kept = 0.0;
    for (const std::uint32_t k : size.kept) kept += k;
    if (!size.kept.empty()) kept /= static_cast<double>(size.kept.size());
    out << Format(",%.6f,%.6f,%.6f,%.6f,%.6f\n", spread.mean, spread.sd, spread.min, spread.max, kept);
  }
}

Status SaveLearningCurve(const std::vector<CurveSize>& sizes, const std::string& resultBase) {
  const std::string file = WithExtension(resultBase, ".curve.csv");
  std::ofstream out(file, std::ios::trunc);
  if (!out) return Status::Fail(Format("Can not create the learning curve \"%s\".", file.c_str()));
  WriteLearningCurve(out, sizes);
  out.flush();
  if (!out) return Status::Fail(Format("Can not write the learning curve \"%s\".", file.c_str()));
  return Status::Ok();
}

}  // namespace velk

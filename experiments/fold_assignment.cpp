// Stratified fold assignment: classes in ascending order of their outputs,
// each shuffled (Fisher–Yates) with the one generator, then dealt round.
#include "experiments/fold_assignment.h"

#include <map>

#include "experiments/fold_random.h"
#include "learn/confusion_matrix.h"

namespace velk {

FoldAssignment AssignStratifiedFolds(const InstanceTable& table, std::uint32_t folds, std::uint64_t seed) {
  std::map<ClassOutputs, std::vector<std::uint32_t>, ClassOrder> classes;
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    const double* outputs = table.outputs(k);
    classes[ClassOutputs(outputs, outputs + table.NumOutputs)].push_back(k);
  }
  FoldAssignment assignment;
  assignment.folds = folds;
  assignment.foldOf.assign(table.NumInstances, 0);
  if (folds == 0) return assignment;
  FoldRandom random(seed);
  std::uint32_t next = 0;
  for (auto& [outputs, rows] : classes) {
    for (std::size_t k = rows.size(); k > 1; --k) {
      const auto j = static_cast<std::size_t>(random.Below(k));
      std::swap(rows[k - 1], rows[j]);
    }
    for (const std::uint32_t row : rows) {
      assignment.foldOf[row] = next + 1;
      next = (next + 1) % folds;
    }
  }
  return assignment;
}

}  // namespace velk

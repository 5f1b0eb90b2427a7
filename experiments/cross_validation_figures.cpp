// The folds of a cross-validation taken together.
#include "experiments/cross_validation_figures.h"

namespace velk {

// Adds up the counts before dividing, so larger folds weigh more in the pooled accuracy; the
// spread gets one accuracy per fold, whatever its size.
CrossValidationTotals TotalsOf(const std::vector<FoldFigures>& folds) {
  CrossValidationTotals totals;
  std::vector<double> accuracies;
  for (const FoldFigures& f : folds) {
    totals.tested += f.tested;
    totals.errors += f.errors;
    accuracies.push_back(f.accuracy);
  }
  // The cast keeps the division from truncating: 3 errors in 40 give 92.5.
  totals.pooledAccuracy =
      totals.tested == 0 ? 0.0 : (1.0 - static_cast<double>(totals.errors) / totals.tested) * 100.0;
  totals.foldSpread = SpreadOf(accuracies);
  return totals;
}

}  // namespace velk

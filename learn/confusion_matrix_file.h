// The confusion matrix file RESULT.matrix.csv: a header of the predicted
// classes and "unclassified", then one line per actual class.
#pragma once

#include <ostream>
#include <string>

#include "learn/confusion_matrix.h"
#include "store/status.h"

namespace velk {

/// Writes the matrix as comma-separated values; a label holding a comma, a
/// quote or a line end is quoted.
void WriteConfusionMatrix(std::ostream& out, const ConfusionMatrix& matrix);

/// Writes resultBase + ".matrix.csv"; fails with a message naming the file.
Status SaveConfusionMatrix(const ConfusionMatrix& matrix, const std::string& resultBase);

}  // namespace velk
